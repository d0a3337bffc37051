#pragma once
// The menu's leaderboard states, one per board: the multiplayer points ranking of the
// world or of the player's nation, and a track's best times, world or national. Each
// picks its provider, its title and its value heading, sets the tab flags the screen
// reads ("IsGlobalLeaderboard", "IsLocalLeaderboard") and reloads the screen. A track
// state takes the track the track detail just asked for ("TrackLeaderboard"), or else
// the one already in "TrackID", so switching tabs keeps the track.
#include <memory>
#include <string>

#include "menus/menu_screen_states.h"

class LeaderboardBehaviour;
class LeaderboardProvider;
class TracksListBehaviour;

namespace Redirar {

class LeaderboardsState : public MenuScreenState {
 public:
  LeaderboardsState() : MenuScreenState("Leaderboards", 0) {}
  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::StateMachine& machine) override;
  void OnStateExit(engine::StateMachine& machine) override;

  virtual void SetProvider();
  virtual std::string GetTitle() { return title; }
  virtual std::string GetValueTitle() { return valueTitle; }

  const TracksListBehaviour* tracks = nullptr;
  LeaderboardBehaviour* leaderboard = nullptr;
  std::shared_ptr<LeaderboardProvider> provider;
  std::string title;
  std::string valueTitle;
  // The world and national tabs' captions on this board, and its empty board's line
  // (authored; empty keeps what the screen has).
  std::string globalTab;
  std::string localTab;
  std::string emptyText;

 protected:
  virtual bool Local() const { return false; }
  virtual bool Points() const { return true; }
  // Track states: which track, before anything else is read.
  virtual void TakeTrack(engine::StateMachine&) {}
};

class GlobalLeaderboardState : public LeaderboardsState {
 public:
  void SetProvider() override;
};

class LocalLeaderboardState : public LeaderboardsState {
 public:
  void SetProvider() override;

 protected:
  bool Local() const override { return true; }
};

class GlobalTrackLeaderboardState : public GlobalLeaderboardState {
 public:
  void SetProvider() override;
  std::string GetTitle() override;
  std::int32_t trackId = 0;

 protected:
  bool Points() const override { return false; }
  void TakeTrack(engine::StateMachine& machine) override;
};

class LocalTrackLeaderboardState : public LocalLeaderboardState {
 public:
  void SetProvider() override;
  std::string GetTitle() override;
  std::int32_t trackId = 0;

 protected:
  bool Points() const override { return false; }
  void TakeTrack(engine::StateMachine& machine) override;
};

void RegisterLeaderboardStates(engine::StateObjectRegistry& registry);

}  // namespace Redirar
