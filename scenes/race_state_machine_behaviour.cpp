/*
 * Turns calls made during a race into triggers on the state machine and into interface objects
 * switched on or off. OnCreate fetches the advert manager that Trigger and Back go through.
 * OnStart then hands this object to the machine's state objects, whose enter and exit hooks call
 * back into it. The menu setters write to whichever frame menuScreen points at, so SetMenuScreen
 * has to come before setters meant for the other screen.
 */
#include "scenes/race_state_machine_behaviour.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/game_object.h"
#include "engine/input.h"
#include "scenes/pause_menu_behaviour.h"
#include "progress/track_catalogue.h"
#include "scenes/race_states.h"
#include "services/advert_manager.h"

namespace Race {

void RaceStateMachineBehaviour::OnCreate() {
  ads = &Kestrix::Adverts::AdvertManager::GetInstance();
  if (data_.tracksList) {
    // If the lookup throws, the assignment never happens, so the id given at construction still
    // reaches the machine below.
    try {
      data_.trackId = data_.tracksList->getTrackByScene(scene().Name()).id;
    } catch (const std::exception& e) {
      spdlog::error("The race state machine has no track id: {}", e.what());
    }
  }
  if (data_.machine) data_.machine->SetInteger("TrackID", data_.trackId);
  triggersWithAd = {"PauseRace", "GlobalLeaderboard", "LocalLeaderboard"};
  menuScreen = data_.pauseMenuScreen;
}

void RaceStateMachineBehaviour::OnStart() {
  if (!data_.machine) return;
  // The state hooks that use race do nothing while it is null, so a state entered before this loop
  // would leave its screen and back key unset.
  for (RaceState* state : data_.machine->GetStateObjects<RaceState>()) state->race = this;
  if (data_.pauseMenu) data_.pauseMenu->machine = this;
}

void RaceStateMachineBehaviour::OnFrame() {
  const engine::Input* input = engine::Input::Current();
  if (input && input->BackKeyDown()) escape.Invoke();
}

void RaceStateMachineBehaviour::Trigger(const std::string& name) {
  if (!data_.machine) return;
  engine::StateMachine* machine = data_.machine;
  // Names must match exactly: "PauseRace" waits for the advert's callback, while "ResumeRace" is
  // not listed and fires at once. The callback holds its own copies of the pointer and the name,
  // so it needs neither this object nor the caller's string, but the machine must still exist when
  // it runs.
  if (std::find(triggersWithAd.begin(), triggersWithAd.end(), name) != triggersWithAd.end())
    ads->ShowInterstitial([machine, name] { machine->SetTrigger(name); });
  else
    machine->SetTrigger(name);
}

void RaceStateMachineBehaviour::Back() {
  // "Back" is not in triggersWithAd, so Trigger("Back") would fire it without the advert that this
  // method asks for.
  engine::StateMachine* machine = data_.machine;
  ads->ShowInterstitial([machine] {
    if (machine) machine->SetTrigger("Back");
  });
}

// Only switches what is on screen and fires nothing; PausedRaceState calls it on entry, after the
// trigger of the same name has done its work.
void RaceStateMachineBehaviour::PauseRace() {
  if (data_.raceInterface) data_.raceInterface->SetActive(false);
  if (data_.pauseMenu) data_.pauseMenu->ShowPauseMenu();
}

void RaceStateMachineBehaviour::ResumeRace() {
  if (data_.pauseMenu) data_.pauseMenu->HidePauseMenu();
  if (data_.raceInterface) data_.raceInterface->SetActive(true);
}

void RaceStateMachineBehaviour::EndRace() {
  if (data_.raceInterface) data_.raceInterface->SetActive(false);
  if (data_.endRaceInterface) data_.endRaceInterface->SetActive(true);
}

void RaceStateMachineBehaviour::EndMultiplayerRace() {
  if (data_.raceInterface) data_.raceInterface->SetActive(false);
  if (data_.endMultiplayerInterface) data_.endMultiplayerInterface->SetActive(true);
}

void RaceStateMachineBehaviour::EndMultiplayer() {
  // The pause menu may still be up when the whole session ends, so it is closed here too, which
  // EndMultiplayerRace does not do.
  if (data_.pauseMenu) data_.pauseMenu->TogglePauseMenu(false);
  if (data_.raceInterface) data_.raceInterface->SetActive(false);
  if (data_.endMultiplayerInterface) data_.endMultiplayerInterface->SetActive(true);
}

void RaceStateMachineBehaviour::ShowTutorial() {
  if (data_.machine) data_.machine->SetTrigger("Tutorial");
  if (data_.pauseMenu && data_.pauseMenu->menuScreen) data_.pauseMenu->menuScreen->SetActive(false);
  if (data_.raceInterface) data_.raceInterface->SetActive(false);
}

void RaceStateMachineBehaviour::ShowHeader() {
  if (menuScreen) menuScreen->headerShown = true;
}
void RaceStateMachineBehaviour::HideHeader() {
  if (menuScreen) menuScreen->headerShown = false;
}
void RaceStateMachineBehaviour::ChangeContent(const std::string& name) {
  if (menuScreen) menuScreen->content = name;
}
void RaceStateMachineBehaviour::SetProportions(float header, float footer) {
  if (!menuScreen) return;
  menuScreen->headerHeight = header;
  menuScreen->footerHeight = footer;
}
void RaceStateMachineBehaviour::SetButtons(bool back, bool accept) {
  if (!menuScreen) return;
  menuScreen->backButton = back;
  menuScreen->acceptButton = accept;
}
void RaceStateMachineBehaviour::SetRaceStatsButtons(const std::vector<std::string>& names) {
  if (menuScreen) menuScreen->raceStatsButtons = names;
}
void RaceStateMachineBehaviour::SetMenuScreen(eMenuScreen screen) {
  // The chosen frame may be null, in which case the setters above do nothing.
  menuScreen = screen == eMenuScreen::PauseMenuScreen ? data_.pauseMenuScreen : data_.raceStatsScreen;
}

}  // namespace Race
