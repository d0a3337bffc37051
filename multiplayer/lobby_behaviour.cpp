/*
 * Draws the room state into the lobby's rows, texts and buttons. Enabling subscribes to the room's
 * events and draws what the state already holds; disabling drops the subscriptions. Every event
 * handler calls Refresh, which works out the title, clock and buttons anew from the state, so
 * handlers need not know what changed before them. OnCreate has to run before OnEnable, because it
 * sets the state pointer the rest relies on.
 */
#include "multiplayer/lobby_behaviour.h"

#include <cctype>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "multiplayer/room_texts.h"
#include "progress/track_catalogue.h"
#include "model/nationalities.h"

void LobbyPlayerRowBehaviour::Show(const LobbyPlayer& player, std::uint8_t position, const std::string& flagSprite,
                                   const std::string& code, bool own) {
  if (country) country->text = code;
  // Position 0 means no place yet and is drawn as a dash.
  if (place) place->text = position ? std::to_string(position) : "-";
  if (points) points->text = std::to_string(player.GetPoints());
  if (nickname) nickname->text = player.nickname;
  if (raceTime) raceTime->text = player.raceTime.ToString();
  if (racePoints) {
    racePoints->text = RoomTexts::RacePoints(player.racePoints);
    // The built colour is kept on the first Show, before SetColor can replace it. A row that has
    // drawn -3 in lossColor can then go back to it for 0 or a gain.
    if (!gainColor_) gainColor_ = racePoints->GetColor();
    racePoints->SetColor(player.racePoints < 0 ? lossColor : *gainColor_);
  }
  if (flag) {
    flag->sprite = flagSprite;
    // Clear paints the flag black, so a row that gets a player again has to be set back to white.
    flag->SetColor(engine::Color::White());
  }
  if (highlight) highlight->gameObject().SetActive(own);
}

void LobbyPlayerRowBehaviour::Clear() {
  if (place) place->text = "";
  if (points) points->text = "----";
  if (nickname) nickname->text = "----------";
  if (raceTime) raceTime->text = TrackTime().ToString();
  if (racePoints) racePoints->text = "";
  if (country) country->text = "";
  if (flag) {
    flag->sprite.clear();
    flag->SetColor({0, 0, 0, 1});
  }
  if (highlight) highlight->gameObject().SetActive(false);
  ShowRacePoints(false);
}

void LobbyPlayerRowBehaviour::ShowRacePoints(bool show) {
  if (racePointsContainer) racePointsContainer->SetActive(show);
}

void LobbyBehaviour::OnCreate() { state_ = &MultiplayerGameState::GetInstance(); }

void LobbyBehaviour::OnEnable() {
  MultiplayerGameState& s = *state_;
  subscriptions_.Add(s.OnLobbySize, [this](std::uint8_t size) { LobbySize(size); });
  subscriptions_.Add(s.OnPlayerUpdate, [this](const std::vector<LobbyPlayer>& players) { SetPlayers(players); });
  subscriptions_.Add(s.OnFullLobby, [this] { FullLobby(); });
  subscriptions_.Add(s.OnTrack, [this](const std::optional<TrackData>& track) { SetTrack(track); });
  subscriptions_.Add(s.OnCountdownChange, [this](std::uint8_t seconds) { SetCountdown(seconds); });
  subscriptions_.Add(s.OnRemainingTimeChange, [this](std::uint32_t seconds) { SetRemainingTime(seconds); });
  subscriptions_.Add(s.OnStartRace, [this](std::int32_t track) { RaceStart(track); });
  subscriptions_.Add(s.OnRaceInProgress, [this] { Refresh(); });
  subscriptions_.Add(s.OnEndRace, [this] { RaceEnd(); });
  subscriptions_.Add(s.OnResults, [this] { Results(); });
  // What the room already holds, drawn at once.
  size_ = s.GetSize();
  // Room id 0 stands for no room: the rows then show their dashes instead of players.
  if (s.GetRoomId() != 0) {
    LobbySize(size_);
    SetPlayers(s.GetPlayers());
    SetTrack(s.GetTrack());
  } else {
    ClearRows();
  }
  Refresh();
}

// True while the player may race: the room has started, is not finished and its track is known.
// The final lobby rules it out whatever the state says. OnClickStart relies on the track check
// here before it reads the track's id.
bool LobbyBehaviour::StartUsable() const {
  const MultiplayerGameState& s = *state_;
  return s.IsStarted() && !s.IsFinished() && s.GetTrack().has_value() && !finalResults_;
}

void LobbyBehaviour::ShowButtons(bool leave, bool back) {
  if (leaveButton) leaveButton->gameObject().SetActive(leave);
  if (backButton) backButton->gameObject().SetActive(back);
}

void LobbyBehaviour::Refresh() {
  const MultiplayerGameState& s = *state_;
  if (title) title->text = RoomTexts::LobbyTitle(s);
  if (timeInfo) timeInfo->text = RoomTexts::TimeInfo(s);
  // A room that is not full offers leaving, a full one only the way back. The final lobby has made
  // its own choice of buttons, which a later event must not undo.
  if (!finalResults_) ShowButtons(!s.IsFull(), s.IsFull());
  if (startButton) startButton->SetInteractable(StartUsable());
  // The countdown stands on the button only between the room filling up and its start; before and
  // after that it reads "start".
  if (startButtonText)
    startButtonText->text = s.IsFull() && !s.IsStarted() ? RoomTexts::Countdown(s.GetCountdown()) : "start";
}

void LobbyBehaviour::SetCountdown(std::uint8_t) { Refresh(); }
void LobbyBehaviour::SetRemainingTime(std::uint32_t) { Refresh(); }

void LobbyBehaviour::LobbySize(std::uint8_t size) {
  size_ = size;
  // With five rows built and a size of 3, rows 0 to 2 show and rows 3 and 4 are hidden.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->gameObject().SetActive(i < size);
  Refresh();
}

std::string LobbyBehaviour::FlagOf(const LobbyPlayer& player) const {
  return nationalities ? nationalities->getFlag(player.country) : std::string();
}

std::string LobbyBehaviour::CodeOf(const LobbyPlayer& player) const {
  if (!nationalities) return "";
  try {
    std::string code = nationalities->getNationality(player.country).code;
    // toupper is undefined for a negative int, which a plain char beyond ASCII can become; the
    // cast to unsigned char prevents that.
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code;
  } catch (const UnknownNationality&) {
    // An unknown country costs only the code on the flag; the row is still drawn.
    return "";
  }
}

void LobbyBehaviour::SetPlayers(const std::vector<LobbyPlayer>& players) {
  const std::vector<LobbyPlayer> ranked = RoomTexts::Ranked(players);
  // Nobody has won or lost points before the results: the column stays empty until then
  // (what shows it once they are in is DisplayRacePoints, perhaps after an animation).
  const bool results = state_->HasResults();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i < ranked.size()) {
      rows[i]->Show(ranked[i], ranked[i].position, FlagOf(ranked[i]), CodeOf(ranked[i]), ranked[i].id == ownId);
      if (!results) rows[i]->ShowRacePoints(false);
    } else {
      rows[i]->Clear();
    }
  }
  Refresh();
}

void LobbyBehaviour::FullLobby() { Refresh(); }

void LobbyBehaviour::SetTrack(const std::optional<TrackData>& track) {
  if (trackInfo) trackInfo->text = track ? track->name : "???";
  Refresh();
}

void LobbyBehaviour::RaceStart(std::int32_t) { Refresh(); }
void LobbyBehaviour::RaceEnd() { Refresh(); }

void LobbyBehaviour::Results() {
  Refresh();
  DisplayRacePoints();
}

void LobbyBehaviour::OnClickStart() {
  // The state may have moved on since the button was last refreshed, so the click asks again.
  if (!StartUsable() || !startRace) return;
  startRace(state_->GetTrack()->id);
}

void LobbyBehaviour::RunningResults() {
  // Cleared before the reload, so that each Refresh from here on picks the buttons by the room
  // again. The Refresh at the end has the last word on leave and back.
  finalResults_ = false;
  Reload();
  if (startButton) startButton->gameObject().SetActive(true);
  if (backButton) backButton->gameObject().SetActive(true);
  if (leaveButton) leaveButton->gameObject().SetActive(false);
  Refresh();
}

void LobbyBehaviour::FinalResults() {
  // Set before the reload, so that a Refresh it leads to leaves the leave and back buttons alone
  // and keeps the start button unusable.
  finalResults_ = true;
  Reload();
  if (startButton) startButton->gameObject().SetActive(false);
  ShowButtons(false, true);
  Results();
}

void LobbyBehaviour::DisplayRacePoints() {
  const bool known = state_->HasResults();
  // Rows beyond the players stay without points: with 3 players and 5 rows, rows 3 and 4 hide
  // theirs. Before the results are in, every row does.
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i]->ShowRacePoints(known && i < state_->GetPlayers().size());
}

void LobbyBehaviour::ClearRows() {
  for (LobbyPlayerRowBehaviour* row : rows) row->Clear();
}
