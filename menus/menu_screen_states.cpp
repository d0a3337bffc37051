/*
 * Turns state changes into calls on the menu controller, which puts pointers to itself and to the
 * screens' components into these objects when it starts. "DifficultyID" and "TrackID" work as
 * one-time messages: the controller sets them, the state being entered reads them, and they go
 * back to 0.
 */
#include "menus/menu_screen_states.h"

#include <spdlog/spdlog.h>

#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "menus/difficulty_tiles.h"
#include "menus/leaderboard_states.h"
#include "menus/menu_state_machine.h"
#include "menus/track_detail_behaviour.h"
#include "menus/tracks_behaviour.h"

namespace Redirar {

// A flag the asset leaves out keeps its current value, which is false on a new state. A value that
// is not a JSON boolean makes `get` throw.
void MenuScreenState::Configure(const nlohmann::json& fields) {
  auto flag = [&](const char* name, bool& out) {
    if (fields.contains(name)) out = fields.at(name).get<bool>();
  };
  flag("backButton", backButton);
  flag("acceptButton", acceptButton);
  flag("socialButtons", socialButtons);
  flag("trackButtons", trackButtons);
  flag("multiplayerButtons", multiplayerButtons);
  flag("shopButtons", shopButtons);
}

// Without a menu nothing runs, not even `Prepare`, so the handed-over ids stay set. `Prepare`
// comes before `ChangeContent` and so may work on a screen that is still inactive.
void MenuScreenState::OnStateEnter(engine::StateMachine& machine) {
  if (!menu) return;
  Prepare(machine);
  if (HidesHeader() && menu->header) menu->header->gameObject().SetActive(false);
  menu->SetProportions(headerHeight, footerHeight);
  menu->ChangeContent(contentName);
  menu->ActivateButtons(socialButtons, backButton, acceptButton, trackButtons, multiplayerButtons, shopButtons);
}

// Uses the same test as entering, so a state that has a header band leaves the header's visibility
// alone.
void MenuScreenState::OnStateExit(engine::StateMachine&) {
  if (menu && HidesHeader() && menu->header) menu->header->gameObject().SetActive(true);
}

void MainMenuState::Prepare(engine::StateMachine& machine) {
  machine.SetInteger("DifficultyID", 0);
  machine.SetInteger("TrackID", 0);
  machine.SetInteger("TrackLeaderboard", 0);
}

void RaceDifficultiesState::Prepare(engine::StateMachine&) {
  if (difficulties) difficulties->BuildTiles();
}

// The id is read before it is cleared. Entering again before a new one is set passes 0 to
// `SetDifficulty`.
void TracksState::Prepare(engine::StateMachine& machine) {
  const int id = machine.GetInteger("DifficultyID");
  if (tracks) tracks->SetDifficulty(static_cast<std::uint32_t>(id));
  machine.SetInteger("DifficultyID", 0);
}

void TrackState::Prepare(engine::StateMachine& machine) {
  const int id = machine.GetInteger("TrackID");
  if (detail) {
    // A failure to fill the detail is logged and goes no further, so the id is still cleared and
    // `OnStateEnter` goes on to lay out the frame and switch screens.
    try {
      detail->SetDetails(id);
    } catch (const std::exception& e) {
      spdlog::error("Track detail for track {}: {}", id, e.what());
    }
  }
  machine.SetInteger("TrackID", 0);
}

// The asset refers to the kinds by these strings, so a renamed or new kind needs its entry here to
// match. The leaderboard kinds add themselves through their own function.
void RegisterMenuStates(engine::StateObjectRegistry& registry) {
  registry.Register<MainMenuState>("MainMenuState");
  registry.Register<RaceDifficultiesState>("RaceDifficultiesState");
  registry.Register<TracksState>("TracksState");
  registry.Register<TrackState>("TrackState");
  registry.Register<TrophiesState>("TrophiesState");
  registry.Register<OptionsState>("OptionsState");
  registry.Register<CreditsState>("CreditsState");
  registry.Register<AchievementsState>("AchievementsState");
  registry.Register<ProfileState>("ProfileState");
  RegisterLeaderboardStates(registry);
  registry.Register<ShopState>("ShopState");
  registry.Register<MultiplayerState>("MultiplayerState");
  registry.Register<MultiplayerLobbyState>("MultiplayerLobbyState");
}

}  // namespace Redirar
