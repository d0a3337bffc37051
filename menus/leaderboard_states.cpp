/*
 * On entry a state settles its track, marks the tabs, obtains a provider, labels the screen, runs
 * the base state's entry and then passes the provider to Reload. LeaderboardsState holds that
 * sequence, and the concrete boards change it only through small overrides such as SetProvider,
 * Local, Points, TakeTrack and GetTitle. The chosen track travels between states as integers on
 * the state machine. The screen pointer is looked up once and kept for later entries.
 */
#include "menus/leaderboard_states.h"

#include <spdlog/spdlog.h>

#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "engine/state_object.h"
#include "leaderboards/leaderboard_screen.h"
#include "menus/menu_state_machine.h"

namespace Redirar {

namespace {

// A request is used up as it is read, and its id is kept in "TrackID" for later entries. With
// "TrackLeaderboard" 7 and "TrackID" 3, the first call returns 7 and leaves them at 0 and 7, so
// the next call returns 7 again.
std::int32_t TakeTrackId(engine::StateMachine& machine) {
  const int asked = machine.GetInteger("TrackLeaderboard");
  if (asked > 0) {
    machine.SetInteger("TrackLeaderboard", 0);
    machine.SetInteger("TrackID", asked);
    return asked;
  }
  return machine.GetInteger("TrackID");
}

// A missing list or a lookup that throws gives an empty title, so a bad id does not stop the board
// from opening.
std::string TrackName(const TracksListBehaviour* tracks, std::int32_t id) {
  if (!tracks) return {};
  try {
    return tracks->getTrack(id).name;
  } catch (const std::exception& e) {
    spdlog::warn("Leaderboard title: {}", e.what());
    return {};
  }
}

}  // namespace

// An absent key keeps the field's present value, while a key that is not a string throws from get.
void LeaderboardsState::Configure(const nlohmann::json& fields) {
  MenuScreenState::Configure(fields);
  if (fields.contains("title")) title = fields.at("title").get<std::string>();
  if (fields.contains("valueTitle")) valueTitle = fields.at("valueTitle").get<std::string>();
  if (fields.contains("globalTab")) globalTab = fields.at("globalTab").get<std::string>();
  if (fields.contains("localTab")) localTab = fields.at("localTab").get<std::string>();
  if (fields.contains("emptyText")) emptyText = fields.at("emptyText").get<std::string>();
}

// A state that does not override this cannot finish entering, since OnStateEnter calls it without
// a catch.
void LeaderboardsState::SetProvider() { throw EmptyLeaderboardProviderException(); }

void LeaderboardsState::OnStateEnter(engine::StateMachine& machine) {
  if (!leaderboard && menu) leaderboard = menu->GetScreen<LeaderboardBehaviour>();
  if (!tracks && leaderboard) tracks = leaderboard->tracksList;
  TakeTrack(machine);
  machine.SetBool("IsGlobalLeaderboard", !Local());
  machine.SetBool("IsLocalLeaderboard", Local());
  if (leaderboard) {
    leaderboard->ShowButtonAsActive(Local() ? leaderboard->local : leaderboard->global);
    leaderboard->ShowButtonAsNotActive(Local() ? leaderboard->global : leaderboard->local);
    if (Points())
      leaderboard->ShowButtonAsActive(leaderboard->points);
    else
      leaderboard->ShowButtonAsNotActive(leaderboard->points);
  }
  // This must follow TakeTrack, because the track boards build their provider from trackId.
  SetProvider();
  if (leaderboard) {
    leaderboard->SetTitle(GetTitle());
    leaderboard->SetValueTitle(GetValueTitle());
    // The tabs say what they rank, points or times, and an empty board what to do.
    leaderboard->SetTabCaptions(globalTab, localTab);
    if (!emptyText.empty()) leaderboard->emptyText = emptyText;
  }
  MenuScreenState::OnStateEnter(machine);
  if (leaderboard) leaderboard->Reload(provider);
}

// Only this state's own tab is put out; the points button is set again by the next board's entry.
void LeaderboardsState::OnStateExit(engine::StateMachine& machine) {
  if (leaderboard) leaderboard->ShowButtonAsNotActive(Local() ? leaderboard->local : leaderboard->global);
  MenuScreenState::OnStateExit(machine);
}

// Without a screen or its list, provider keeps its earlier value, which is null before the first
// success.
void GlobalLeaderboardState::SetProvider() {
  if (leaderboard && leaderboard->leaderboardList) provider = leaderboard->leaderboardList->getGlobalProvider();
}

void LocalLeaderboardState::SetProvider() {
  if (leaderboard && leaderboard->leaderboardList) provider = leaderboard->leaderboardList->getLocalProvider();
}

void GlobalTrackLeaderboardState::TakeTrack(engine::StateMachine& machine) { trackId = TakeTrackId(machine); }
void GlobalTrackLeaderboardState::SetProvider() {
  if (leaderboard && leaderboard->leaderboardList) provider = leaderboard->leaderboardList->getTrackProvider(trackId);
}
std::string GlobalTrackLeaderboardState::GetTitle() { return TrackName(tracks, trackId); }

void LocalTrackLeaderboardState::TakeTrack(engine::StateMachine& machine) { trackId = TakeTrackId(machine); }
void LocalTrackLeaderboardState::SetProvider() {
  if (leaderboard && leaderboard->leaderboardList) provider = leaderboard->leaderboardList->getTrackProvider(trackId);
}
std::string LocalTrackLeaderboardState::GetTitle() { return TrackName(tracks, trackId); }

void RegisterLeaderboardStates(engine::StateObjectRegistry& registry) {
  registry.Register<GlobalLeaderboardState>("GlobalLeaderboardState");
  registry.Register<LocalLeaderboardState>("LocalLeaderboardState");
  registry.Register<GlobalTrackLeaderboardState>("GlobalTrackLeaderboardState");
  registry.Register<LocalTrackLeaderboardState>("LocalTrackLeaderboardState");
}

}  // namespace Redirar
