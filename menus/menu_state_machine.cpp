/*
 * Links the state machine to what the player sees. Requests from the menus become parameters and
 * triggers; the states entered as a result call back into `SetProportions`, `ChangeContent` and
 * `ActivateButtons`. Each frame it also watches for a changed window height and the back key, and
 * at the frame's end it notes whether a popup is open and reports a new screen to analytics.
 */
#include "menus/menu_state_machine.h"

#include "services/analytics_initializer.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "menus/difficulty_tiles.h"
#include "menus/menu_screen_states.h"
#include "menus/track_detail_behaviour.h"
#include "menus/tracks_behaviour.h"
#include "widgets/popups.h"
#include "services/advert_manager.h"

namespace Redirar {

// Only the content's direct children at this moment become screens; one added later has to be put
// into `screens` as well.
void MenuStateMachine::OnCreate() {
  if (content)
    for (engine::GameObject* child : content->gameObject().Children()) screens.push_back(child);
}

// Depends on `OnCreate` having filled `screens`, which `GetScreen` searches. A component that is
// not found leaves a null pointer, and the states check for that.
void MenuStateMachine::OnStart() {
  if (machine) {
    for (MenuScreenState* state : machine->GetStateObjects<MenuScreenState>()) state->menu = this;
    for (auto* s : machine->GetStateObjects<RaceDifficultiesState>()) s->difficulties = GetScreen<DifficultyTilesBehaviour>();
    for (auto* s : machine->GetStateObjects<TracksState>()) s->tracks = GetScreen<TracksBehaviour>();
    for (auto* s : machine->GetStateObjects<TrackState>()) s->detail = GetScreen<TrackDetailBehaviour>();
  }
  screen.screen = gameObject().GetComponent<engine::RectTransform>();
  screen.header = header;
  screen.content = content;
  screen.footer = footer;
}

void MenuStateMachine::ChangeScreen(const std::string& trigger) {
  if (machine) machine->SetTrigger(trigger);
}

// Only stores the id. Set it before the state that reads it is entered; 0 is the value the states
// write to clear it.
void MenuStateMachine::TrackDetail(std::int32_t trackId) {
  if (machine) machine->SetInteger("TrackID", trackId);
}

void MenuStateMachine::Tracks(std::uint32_t diffcultyId) {
  if (machine) machine->SetInteger("DifficultyID", static_cast<std::int32_t>(diffcultyId));
}

// The flag goes in before the trigger, so it is already set when the new state reaches
// `ChangeContent`.
void MenuStateMachine::EnterMultiplayer() {
  if (!machine) return;
  machine->SetBool("SkipAdvert", true);
  machine->SetTrigger("Multiplayer");
}

void MenuStateMachine::EnterMultiplayerLobby() {
  if (!machine) return;
  machine->SetBool("SkipAdvert", true);
  machine->SetTrigger("MultiplayerLobby");
}

void MenuStateMachine::ExitMultiplayer() {
  if (!machine) return;
  machine->SetBool("SkipAdvert", true);
  machine->SetTrigger("Back");
}

void MenuStateMachine::SetProportions(float headerHeight, float footerHeight) {
  headerHeight_ = headerHeight;
  footerHeight_ = footerHeight;
  screen.layout(headerHeight, footerHeight);
  // Remembers the height this layout was made for. With no frame the value is -1, which turns off
  // the resize check in `OnFrame`.
  laidOutFor_ = screen.screen ? screen.screen->Size().y : -1;
}

// "SkipAdvert" covers a single change: it is cleared when used, so the next change asks for an
// advert again. The advert's callback is empty, and the switch below does not depend on it.
void MenuStateMachine::ChangeContent(const std::string& changeTo) {
  if (machine && machine->GetBool("SkipAdvert"))
    machine->SetBool("SkipAdvert", false);
  else
    Kestrix::Adverts::AdvertManager::GetInstance().ShowInterstitial([] {});
  for (engine::GameObject* s : screens) s->SetActive(s->Name() == changeTo);
}

engine::GameObject* MenuStateMachine::CurrentContent() const {
  for (engine::GameObject* s : screens)
    if (s->ActiveSelf()) return s;
  return nullptr;
}

void MenuStateMachine::ActivateButtons(bool social, bool backButton, bool acceptButton, bool track, bool multiplayer,
                                       bool shop) {
  if (socials) socials->SetActive(social);
  if (back) back->gameObject().SetActive(backButton);
  if (accept) accept->gameObject().SetActive(acceptButton);
  if (trackButtons) trackButtons->SetActive(track);
  if (multiplayerButtons) multiplayerButtons->SetActive(multiplayer);
  if (shopButtons) shopButtons->SetActive(shop);
}

// A popup may live in the active scene or in the process scene, so both are searched.
bool MenuStateMachine::PopupOpen() const {
  for (engine::Scene* scene : {&engine().ActiveScene(), &engine().ProcessScene()})
    for (const BasePopupBehaviour* popup : scene->FindComponents<BasePopupBehaviour>(true))
      if (popup->IsOpened()) return true;
  return false;
}

// Only the height is compared, since the bands follow the width through their anchors.
void MenuStateMachine::OnFrame() {
  // A resized window keeps the current screen's proportions.
  if (screen.screen && screen.screen->Size().y != laidOutFor_ && laidOutFor_ >= 0)
    SetProportions(headerHeight_, footerHeight_);
  const engine::Input* input = engine::Input::Current();
  // `PopupOpen` alone is not enough. If a popup closes itself on this same key press earlier in
  // the frame, it already reads as closed here, while `popupWasOpen_` is still true from the last
  // late frame and holds "Back" off. The next press then gets through.
  if (input && input->BackKeyDown() && !popupWasOpen_ && !PopupOpen()) ChangeScreen("Back");
}

void MenuStateMachine::OnLateFrame() {
  popupWasOpen_ = PopupOpen();
  // Every screen the player is shown is a screen view, however the state machine got there.
  // The lobby is the exception: it reports itself, as "Lobby", once a room is found.
  if (machine && machine->CurrentStateName() != reportedScreen_) {
    // The name is stored even for a screen that is not logged, so going from the main menu to the
    // lobby and back logs the main menu again.
    reportedScreen_ = machine->CurrentStateName();
    if (!reportedScreen_.empty() && reportedScreen_ != "MultiplayerLobby")
      Tracking::AnalyticsInitializer::GetInstance().analytics().LogScreen(reportedScreen_);
  }
}

}  // namespace Redirar
