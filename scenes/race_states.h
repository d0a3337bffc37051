#pragma once
// The state objects of the race's state machine. The asset attaches them to its states
// by type name; each gets the race's RaceStateMachineBehaviour before any state is entered.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/state_object.h"
#include "scenes/race_state_machine_behaviour.h"

namespace Race {

class RaceState : public engine::StateObject {
 public:
  RaceStateMachineBehaviour* race = nullptr;
};

// Driving: the back key pauses straight away, without an advert.
class RacingState : public RaceState {
 public:
  void OnStateEnter(engine::StateMachine& machine) override;
};

class PauseMenuState : public RaceState {
 public:
  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::StateMachine& machine) override;
  float headerHeight = 0.2083f;
  float footerHeight = 0.10625f;
  std::string contentName;
  bool backButton = false;
  bool acceptButton = false;
};

// Paused: the back key resumes.
class PausedRaceState : public PauseMenuState {
 public:
  void OnStateEnter(engine::StateMachine& machine) override;
};

// A leaderboard page of the pause menu (global or local tab).
class PauseMenuLeaderboardState : public PauseMenuState {
 public:
  PauseMenuLeaderboardState() { headerHeight = 0; }
  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::StateMachine& machine) override;
  void OnStateExit(engine::StateMachine& machine) override;
  bool IsGlobalLeaderboard = false;
  bool IsLocalLeaderboard = false;
};

class PauseMenuLobbyState : public PauseMenuState {
 public:
  PauseMenuLobbyState() { headerHeight = 0; }
  void OnStateEnter(engine::StateMachine& machine) override;
};

class PauseMenuOptionsState : public PauseMenuState {
 public:
  PauseMenuOptionsState() {
    headerHeight = 0;
    contentName = "Options";
  }
  void OnStateEnter(engine::StateMachine& machine) override;
  void OnStateExit(engine::StateMachine& machine) override;
};

class RaceScreenState : public RaceState {
 public:
  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::StateMachine& machine) override;
  eMenuScreen menuScreen = eMenuScreen::PauseMenuScreen;
};

class EndedRaceState : public RaceState {
 public:
  void OnStateEnter(engine::StateMachine& machine) override;
};
class EndedMultiplayerRaceState : public RaceState {
 public:
  void OnStateEnter(engine::StateMachine& machine) override;
};
class EndedMultiplayerState : public RaceState {
 public:
  void OnStateEnter(engine::StateMachine& machine) override;
};
class EndedLobbyState : public RaceState {};

class RaceStatsState : public RaceState {
 public:
  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::StateMachine& machine) override;
  float headerHeight = 0.2083f;
  float footerHeight = 0.10625f;
  std::string contentName;
  std::vector<std::string> buttons;
};

class RaceStatsLeaderboardState : public RaceStatsState {
 public:
  RaceStatsLeaderboardState() { headerHeight = 0; }
  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::StateMachine& machine) override;
  void OnStateExit(engine::StateMachine& machine) override;
  bool IsGlobalLeaderboard = false;
  bool IsLocalLeaderboard = false;
};

// The results wait for a tap: while anything is held, "Continue" fires.
class TapToContinueState : public RaceState {
 public:
  void OnStateUpdate(engine::StateMachine& machine) override;
  std::string trigger = "Continue";
};

}  // namespace Race
