/*
 * Runs the screens that follow a multiplayer race: a lobby panel that slides in from the side, and
 * a splash that shows the placement and rolls coins, fuel and ranks from their old values to the
 * new ones. One event of the end-race manager brings up the lobby with running results. The other
 * carries the figures and puts the splash in the lobby's place. When the splash is done, its
 * OnDone event brings the lobby back with the final results and, after a pause, the race points.
 */
#include "multiplayer/end_multiplayer_race_interface.h"

#include <algorithm>
#include <cctype>

#include "endrace/end_race_manager.h"
#include "endrace/rolling_number.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "multiplayer/lobby_behaviour.h"
#include "multiplayer/multiplayer_game_state.h"
#include "scenes/race_state_machine_behaviour.h"
#include "race/room_race.h"
#include "startup/scene_loader.h"

void EndScreen::Prepare() {
  progress_ = 0;
  direction_ = 0;
  Place();
}

void EndScreen::Reset() {
  progress_ = 1;
  direction_ = 0;
  Place();
}

// Puts the panel at the start of its path at once, so a slide begun half way through another jumps
// first. A positive direction runs progress from 0 to 1, a negative one from 1 to 0; a direction
// of 0 leaves the panel resting in view.
void EndScreen::Slide(int direction) {
  direction_ = direction;
  progress_ = direction > 0 ? 0.0f : 1.0f;
  Place();
}

void EndScreen::OnFrame() {
  if (direction_ == 0) return;
  // The clamp lands progress on exactly 0 or 1, which is what lets the equality test below end the
  // slide.
  progress_ = std::clamp(progress_ + static_cast<float>(direction_) * engine().time().deltaTime, 0.0f, 1.0f);
  if (progress_ == 0 || progress_ == 1) direction_ = 0;
  Place();
}

// With a width of 1000, x is 1010 at progress 0 and 505 half way.
void EndScreen::Place() {
  // Beside the screen, 10 units beyond its edge, at progress 0; in view at 1.
  if (auto* rect = gameObject().GetComponent<engine::RectTransform>())
    rect->anchoredPosition.x = (1 - progress_) * (width + 10);
}

// Place 0, which stands for no placement, takes the default colour along with fourth and below.
engine::Color MultiplayerSplashScreen::PlacementColor(std::uint32_t place) {
  switch (place) {
    case 1: return {1.0f, 0.79f, 0.26f, 1};
    case 2: return {0.78f, 0.8f, 0.84f, 1};
    case 3: return {0.8f, 0.5f, 0.25f, 1};
    default: return {0.35f, 0.4f, 0.5f, 1};
  }
}

// Fills the splash with the values from before the race and starts the timeline that moves them
// on. The figures are kept in data_ because the later steps read them after this call has
// returned.
void MultiplayerSplashScreen::Activate(const MultiplayerEndData& data) {
  data_ = data;
  gameObject().SetActive(true);
  if (nationalFlag) nationalFlag->sprite = data.nationalFlag;
  // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so a bare code is kept
  // whole.
  if (nationalCode) {
    // "Flags/cz" names the country's picture by its code.
    std::string code = data.nationalFlag.substr(data.nationalFlag.find_last_of('/') + 1);
    // The cast to unsigned char is needed because toupper is undefined for negative char values
    // other than EOF.
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    nationalCode->text = code;
  }
  if (coinsBalance) coinsBalance->SetImmediateNumber(data.coinsBefore);
  if (coinsAddition) coinsAddition->SetNumber(static_cast<std::int64_t>(data.coinsAfter) - data.coinsBefore, "+" + changeFormat);
  if (fuelBalance) fuelBalance->SetImmediateNumber(data.fuelBefore);
  if (fuelAddition) fuelAddition->SetNumber(static_cast<std::int64_t>(data.fuelAfter) - data.fuelBefore, "+" + changeFormat);
  if (worldPlacement) worldPlacement->SetImmediateNumber(data.worldBefore.GetValue());
  if (nationalPlacement) nationalPlacement->SetImmediateNumber(data.nationalBefore.GetValue());
  // Places gained: a rank that went from 120 to 100 shows 20.
  auto gained = [](const TrackRank& before, const TrackRank& after) -> std::int64_t {
    // Rank 0 means no placement, not a position ahead of first: a first rank of 100 would
    // otherwise count as 0 - 100 = -100 places.
    if (before.IsEmpty() || after.IsEmpty()) return 0;
    // Signed 64-bit arithmetic keeps a drop from 100 to 120 at -20; TrackRank's own subtraction
    // would wrap to a huge unsigned number.
    return static_cast<std::int64_t>(before.GetValue()) - after.GetValue();
  };
  if (worldRankImprovement) worldRankImprovement->SetNumber(gained(data.worldBefore, data.worldAfter), changeFormat);
  if (nationalRankImprovement)
    nationalRankImprovement->SetNumber(gained(data.nationalBefore, data.nationalAfter), changeFormat);
  if (worldPlayers) worldPlayers->text = FormatWith(playersFormat, std::to_string(data.worldPlayers));
  if (nationalPlayers) nationalPlayers->text = FormatWith(playersFormat, std::to_string(data.nationalPlayers));
  // The text and both images stay blank until SetTrophy fills them.
  if (placement) placement->text = "";
  for (engine::Image* image : {leftPlacementImage, rightPlacementImage})
    if (image) image->gameObject().SetActive(false);
  if (info) info->SetActive(false);
  playing_ = true;
  StartRoutine(Timeline());
}

// Counted from Activate, the placement appears at 0.4 s, the info at 1.2 s, the coin and fuel
// rolls start at 1.6 s, the rank rolls at 2.8 s, and the splash closes at 5.4 s.
engine::Routine MultiplayerSplashScreen::Timeline() {
  co_await engine::WaitSeconds(0.4f);
  SetTrophy();
  co_await engine::WaitSeconds(0.8f);
  NextTrophy();
  co_await engine::WaitSeconds(0.4f);
  RollRewardNumbers();
  co_await engine::WaitSeconds(1.2f);
  RollWorldRank();
  RollNationalRank();
  // The rolls take a second; the numbers then stand a while to be read.
  co_await engine::WaitSeconds(2.6f);
  TriggerDone();
}

// Runs from the timeline and again from TriggerDone, so it only sets state that can be set twice
// without harm.
void MultiplayerSplashScreen::SetTrophy() {
  if (placement) placement->text = data_.placement.IsEmpty() ? "No place" : data_.placement.ToPlacement();
  if (placementImage) placementImage->SetColor(PlacementColor(data_.placement.GetValue()));
  const std::string& sprite = GetPlacementSprite(data_.placement.GetValue());
  for (engine::Image* image : {leftPlacementImage, rightPlacementImage}) {
    if (!image) continue;
    image->sprite = sprite;
    // A place with no sprite configured hides its images.
    image->gameObject().SetActive(!sprite.empty());
  }
}

// Returns a reference to one of the screen's own strings, so it must not outlive the screen. Place
// 0 gets the same sprite as fourth and below.
const std::string& MultiplayerSplashScreen::GetPlacementSprite(std::uint32_t place) const {
  switch (place) {
    case 1: return firstPlacement;
    case 2: return secondPlacement;
    case 3: return thirdPlacement;
    default: return otherPlacement;
  }
}

void MultiplayerSplashScreen::NextTrophy() {
  if (info) info->SetActive(true);
}

void MultiplayerSplashScreen::RollRewardNumbers() {
  if (coinsBalance) coinsBalance->SetNumber(data_.coinsAfter, 1);
  if (fuelBalance) fuelBalance->SetNumber(data_.fuelAfter, 1);
}

void MultiplayerSplashScreen::RollWorldRank() {
  if (worldPlacement) worldPlacement->SetNumber(data_.worldAfter.GetValue(), 1);
}

void MultiplayerSplashScreen::RollNationalRank() {
  if (nationalPlacement) nationalPlacement->SetNumber(data_.nationalAfter.GetValue(), 1);
}

// Closes the splash, at the end of the timeline or sooner. The active check turns away a second
// call, so one showing raises OnDone once.
void MultiplayerSplashScreen::TriggerDone() {
  if (!gameObject().ActiveSelf()) return;
  // A player who cannot wait sees the numbers where they end.
  SetTrophy();
  NextTrophy();
  for (RollingNumber* n : {coinsBalance, fuelBalance, worldPlacement, nationalPlacement})
    if (n) n->SetImmediateNumber(n->Target());
  playing_ = false;
  // Hidden before the event goes out, so listeners find the splash already closed and a call back
  // into TriggerDone does nothing.
  gameObject().SetActive(false);
  OnDone.Invoke();
}

void EndMultiplayerRaceInterfaceBehaviour::OnCreate() {
  if (endRace) {
    endRaceToken_ = endRace->OnMultiplayerEndRace.Subscribe([this] { ShowLobby(); });
    endToken_ = endRace->OnMultiplayerEnd.Subscribe([this](const MultiplayerEndData& data) { EndMultiplayer(data); });
  }
  if (splashScreen) doneToken_ = splashScreen->OnDone.Subscribe([this] { PlayLobbyAnimation(); });
}

// The handlers capture this, so they have to be removed before the object goes; a later event
// would otherwise call into a destroyed interface.
void EndMultiplayerRaceInterfaceBehaviour::OnDestroy() {
  if (endRace) {
    endRace->OnMultiplayerEndRace.Unsubscribe(endRaceToken_);
    endRace->OnMultiplayerEnd.Unsubscribe(endToken_);
  }
  if (splashScreen) splashScreen->OnDone.Unsubscribe(doneToken_);
}

// The lobby and the splash are laid out on the race HUD's 1280 x 720 canvas, which
// scales to any screen, so the canvas keeps that reference: an 800 x 600 one would make
// a wide screen's canvas narrower than their 1000-unit panels and cut them off.
void EndMultiplayerRaceInterfaceBehaviour::Activate() {
  if (canvas) canvas->gameObject().SetActive(true);
}

void EndMultiplayerRaceInterfaceBehaviour::Deactive() {
  if (canvas) canvas->gameObject().SetActive(false);
}

// Hides any splash and slides the lobby in with the running results. Prepare comes before
// AnimateIn so that the panel starts from beside the screen.
void EndMultiplayerRaceInterfaceBehaviour::ShowLobby() {
  if (machine) machine->Machine().SetTrigger("Lobby");
  Activate();
  if (splashScreen) splashScreen->gameObject().SetActive(false);
  if (endScreen) {
    endScreen->Activate();
    endScreen->Prepare();
    endScreen->AnimateIn();
  }
  if (lobby) lobby->RunningResults();
}

// Swaps the lobby panel for the splash; the lobby comes back through the splash's OnDone, which
// leads to PlayLobbyAnimation.
void EndMultiplayerRaceInterfaceBehaviour::EndMultiplayer(const MultiplayerEndData& data) {
  Activate();
  if (endScreen) endScreen->Deactivate();
  if (splashScreen) splashScreen->Activate(data);
}

void EndMultiplayerRaceInterfaceBehaviour::PlayLobbyAnimation() { StartRoutine(LobbyAnimation()); }

engine::Routine EndMultiplayerRaceInterfaceBehaviour::LobbyAnimation() {
  Activate();
  if (endScreen) {
    endScreen->Activate();
    endScreen->Prepare();
  }
  if (lobby) {
    lobby->FinalResults();
    // Race points stay hidden while the panel comes in; DisplayRacePoints at the end of the
    // routine brings them up.
    for (LobbyPlayerRowBehaviour* row : lobby->rows) row->ShowRacePoints(false);
  }
  if (machine) machine->Machine().SetTrigger("Lobby");
  if (endScreen) endScreen->AnimateIn();
  // The fixed second is added to the configured wait: a waitBeforeRacePoints of 0.5 holds the
  // points back for 1.5 s.
  co_await engine::WaitSeconds(1.0f + waitBeforeRacePoints);
  if (lobby) lobby->DisplayRacePoints();
}

void EndMultiplayerRaceInterfaceBehaviour::ShowInterface() {
  Activate();
  if (endScreen) {
    endScreen->Activate();
    endScreen->Prepare();
  }
  if (lobby) lobby->FinalResults();
}

void EndMultiplayerRaceInterfaceBehaviour::HideInterface() { Deactive(); }

// Runs the leftTrack hook, when one is set, before asking for the menu scene.
void EndMultiplayerRaceInterfaceBehaviour::BackToMenu() {
  if (Race::Rooms().leftTrack) Race::Rooms().leftTrack();
  Redirar::SceneLoader::GetInstance().LoadLevel(Redirar::kMainMenuScene);
}

// Unlike BackToMenu, this does not call leftTrack.
void EndMultiplayerRaceInterfaceBehaviour::RestartRace() { Redirar::SceneLoader::GetInstance().Reload(); }
