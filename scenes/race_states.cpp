/*
 * Turns entering and leaving the machine's states into calls on the race behaviour, including what
 * the back key does. Configure lays the asset's fields over the defaults from the constructors, so
 * it has to run before the state is entered. The derived menu states handle header, tabs or back
 * key themselves and rely on their base OnStateEnter for proportions, content and buttons. Those
 * values go to the screen frame selected at that moment, which RaceScreenState chooses.
 */
#include "scenes/race_states.h"

#include "engine/input.h"
#include "engine/state_machine.h"

namespace Race {

namespace {
template <class T>
void Read(const nlohmann::json& fields, const char* key, T& into) {
  // A missing key keeps the default: a leaderboard page without "headerHeight" stays at the 0 from
  // its constructor. A key whose value has the wrong JSON type makes get throw.
  if (fields.contains(key)) into = fields.at(key).get<T>();
}
// A leaderboard page: its tab flags into the machine and the frame, and back out.
void EnterLeaderboard(RaceStateMachineBehaviour& race, engine::StateMachine& machine, bool global, bool local) {
  machine.SetBool("IsGlobalLeaderboard", global);
  machine.SetBool("IsLocalLeaderboard", local);
  // The frame has one active tab, so global wins if both flags are set, and local is used if
  // neither is. The machine's flags are set even when there is no frame.
  if (auto* frame = race.MenuScreen()) frame->activeTab = global ? "global" : "local";
}

void LeaveLeaderboard(RaceStateMachineBehaviour* race) {
  // Clears only the frame's tab. The machine's two flags keep their values until another state
  // writes them, as PausedRaceState does.
  if (race && race->MenuScreen()) race->MenuScreen()->activeTab.clear();
}

}  // namespace

void RacingState::OnStateEnter(engine::StateMachine& machine) {
  if (!race) return;
  // Replacing matters: with an added handler, one press after a resume would fire both "PauseRace"
  // and "ResumeRace". The handler refers to the machine, which must outlive it.
  race->escape.ReplaceAll([&machine] { machine.SetTrigger("PauseRace"); });
  // This runs on every entry, not just after a pause, so it also shows the race interface when
  // driving first begins.
  race->ResumeRace();
}

void PauseMenuState::Configure(const nlohmann::json& fields) {
  Read(fields, "headerHeight", headerHeight);
  Read(fields, "footerHeight", footerHeight);
  Read(fields, "contentName", contentName);
  Read(fields, "backButton", backButton);
  Read(fields, "acceptButton", acceptButton);
}

void PauseMenuState::OnStateEnter(engine::StateMachine&) {
  if (!race) return;
  race->SetProportions(headerHeight, footerHeight);
  race->ChangeContent(contentName);
  race->SetButtons(backButton, acceptButton);
}

void PausedRaceState::OnStateEnter(engine::StateMachine& machine) {
  if (!race) return;
  // States that set no handler, such as the options and lobby pages, leave the previous one in
  // force.
  race->escape.ReplaceAll([&machine] { machine.SetTrigger("ResumeRace"); });
  race->PauseRace();
  race->ShowHeader();
  // Leaving a leaderboard does not reset these flags, so without this the machine would still see
  // the last tab as chosen after coming back to the pause menu.
  machine.SetBool("IsGlobalLeaderboard", false);
  machine.SetBool("IsLocalLeaderboard", false);
  PauseMenuState::OnStateEnter(machine);
}

void PauseMenuLeaderboardState::Configure(const nlohmann::json& fields) {
  PauseMenuState::Configure(fields);
  Read(fields, "IsGlobalLeaderboard", IsGlobalLeaderboard);
  Read(fields, "IsLocalLeaderboard", IsLocalLeaderboard);
}

void PauseMenuLeaderboardState::OnStateEnter(engine::StateMachine& machine) {
  if (!race) return;
  EnterLeaderboard(*race, machine, IsGlobalLeaderboard, IsLocalLeaderboard);
  // The back key leaves the board for the pause menu, not the pause for the race.
  race->escape.ReplaceAll([&machine] { machine.SetTrigger("Back"); });
  race->HideHeader();
  // The base call does not touch the header's visibility, so hiding it first is enough here;
  // RaceStatsLeaderboardState needs the opposite order.
  PauseMenuState::OnStateEnter(machine);
}

void PauseMenuLeaderboardState::OnStateExit(engine::StateMachine&) { LeaveLeaderboard(race); }

void PauseMenuLobbyState::OnStateEnter(engine::StateMachine& machine) {
  if (!race) return;
  race->HideHeader();
  PauseMenuState::OnStateEnter(machine);
}

void PauseMenuOptionsState::OnStateEnter(engine::StateMachine& machine) {
  if (!race) return;
  race->HideHeader();
  PauseMenuState::OnStateEnter(machine);
}

void PauseMenuOptionsState::OnStateExit(engine::StateMachine&) {
  // The leaderboard and lobby pages do not do this on exit and leave the header to the state
  // entered next.
  if (race) race->ShowHeader();
}

void RaceScreenState::Configure(const nlohmann::json& fields) {
  // The enum is read as a number, starting from the current value so that a missing field changes
  // nothing. 1 picks the stats screen; any other number, such as 2, picks the pause menu.
  int screen = static_cast<int>(menuScreen);
  Read(fields, "menuScreen", screen);
  menuScreen = screen == 1 ? eMenuScreen::RaceStatsScreen : eMenuScreen::PauseMenuScreen;
}

void RaceScreenState::OnStateEnter(engine::StateMachine&) {
  // States that fill a screen must be entered after this one, or their values land in the frame
  // selected before.
  if (race) race->SetMenuScreen(menuScreen);
}

void EndedRaceState::OnStateEnter(engine::StateMachine&) {
  if (race) race->EndRace();
}
void EndedMultiplayerRaceState::OnStateEnter(engine::StateMachine&) {
  if (race) race->EndMultiplayerRace();
}
void EndedMultiplayerState::OnStateEnter(engine::StateMachine&) {
  if (race) race->EndMultiplayer();
}

void RaceStatsState::Configure(const nlohmann::json& fields) {
  Read(fields, "headerHeight", headerHeight);
  Read(fields, "footerHeight", footerHeight);
  Read(fields, "contentName", contentName);
  Read(fields, "buttons", buttons);
}

void RaceStatsState::OnStateEnter(engine::StateMachine&) {
  if (!race) return;
  race->SetProportions(headerHeight, footerHeight);
  race->ChangeContent(contentName);
  race->SetRaceStatsButtons(buttons);
  race->ShowHeader();
}

void RaceStatsLeaderboardState::Configure(const nlohmann::json& fields) {
  RaceStatsState::Configure(fields);
  Read(fields, "IsGlobalLeaderboard", IsGlobalLeaderboard);
  Read(fields, "IsLocalLeaderboard", IsLocalLeaderboard);
}

void RaceStatsLeaderboardState::OnStateEnter(engine::StateMachine& machine) {
  if (!race) return;
  EnterLeaderboard(*race, machine, IsGlobalLeaderboard, IsLocalLeaderboard);
  RaceStatsState::OnStateEnter(machine);
  // The base OnStateEnter shows the header, so hiding it has to come last.
  race->HideHeader();
}

void RaceStatsLeaderboardState::OnStateExit(engine::StateMachine&) { LeaveLeaderboard(race); }

void TapToContinueState::OnStateUpdate(engine::StateMachine& machine) {
  const engine::Input* input = engine::Input::Current();
  // This tests for touches present, not new ones, so a finger already down when the state is
  // entered counts on the first update.
  if (input && (input->AnyKey() || input->TouchCount() > 0)) machine.SetTrigger(trigger);
}

// The strings are what the asset refers to, so renaming a class must leave its string alone, and a
// new state object needs a line here. EndedLobbyState has no hooks of its own but is registered so
// that its name resolves.
void RegisterRaceStates(engine::StateObjectRegistry& registry) {
  registry.Register<RacingState>("RacingState");
  registry.Register<PauseMenuState>("PauseMenuState");
  registry.Register<PausedRaceState>("PausedRaceState");
  registry.Register<PauseMenuLeaderboardState>("PauseMenuLeaderboardState");
  registry.Register<PauseMenuLobbyState>("PauseMenuLobbyState");
  registry.Register<PauseMenuOptionsState>("PauseMenuOptionsState");
  registry.Register<RaceScreenState>("RaceScreenState");
  registry.Register<EndedRaceState>("EndedRaceState");
  registry.Register<EndedMultiplayerRaceState>("EndedMultiplayerRaceState");
  registry.Register<EndedMultiplayerState>("EndedMultiplayerState");
  registry.Register<EndedLobbyState>("EndedLobbyState");
  registry.Register<RaceStatsState>("RaceStatsState");
  registry.Register<RaceStatsLeaderboardState>("RaceStatsLeaderboardState");
  registry.Register<TapToContinueState>("TapToContinueState");
}

}  // namespace Race
