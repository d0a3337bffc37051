#pragma once
// The state objects of the main menu's asset, one kind per screen. Each kind fixes its
// content screen's name and the frame's proportions; the footer buttons a screen shows
// are authored on the state ("backButton": true, ...). Entering a state does the
// screen's own work first (fill the track list, the detail), then lays out the frame,
// shows the content and the footer buttons. Screens without a header band hide it while
// they are current and show it again when left.
#include <string>

#include "engine/state_object.h"

namespace engine {
class StateObjectRegistry;
}

namespace Redirar {

class MenuStateMachine;
class DifficultyTilesBehaviour;
class TracksBehaviour;
class TrackDetailBehaviour;

class MenuScreenState : public engine::StateObject {
 public:
  MenuScreenState(std::string contentName, float headerHeight, float footerHeight = 0.10625f)
      : contentName(std::move(contentName)), headerHeight(headerHeight), footerHeight(footerHeight) {}

  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::StateMachine& machine) override;
  void OnStateExit(engine::StateMachine& machine) override;

  MenuStateMachine* menu = nullptr;
  std::string contentName;
  float headerHeight;
  float footerHeight;
  bool backButton = false;
  bool acceptButton = false;
  bool socialButtons = false;
  bool trackButtons = false;
  bool multiplayerButtons = false;
  bool shopButtons = false;

 protected:
  // The screen's own work, before the frame is laid out.
  virtual void Prepare(engine::StateMachine& /*machine*/) {}
  bool HidesHeader() const { return headerHeight <= 0; }
};

// Home clears the track and level handed over on the way out, so Race starts at the levels.
class MainMenuState : public MenuScreenState {
 public:
  MainMenuState() : MenuScreenState("MainMenu", 0.2083f) {}

 protected:
  void Prepare(engine::StateMachine& machine) override;
};

class RaceDifficultiesState : public MenuScreenState {
 public:
  RaceDifficultiesState() : MenuScreenState("Race", 0.2083f) {}
  DifficultyTilesBehaviour* difficulties = nullptr;

 protected:
  void Prepare(engine::StateMachine& machine) override;
};

class TracksState : public MenuScreenState {
 public:
  TracksState() : MenuScreenState("Tracks", 0.2083f) {}
  TracksBehaviour* tracks = nullptr;

 protected:
  void Prepare(engine::StateMachine& machine) override;
};

class TrackState : public MenuScreenState {
 public:
  TrackState() : MenuScreenState("Track", 0) {}
  TrackDetailBehaviour* detail = nullptr;

 protected:
  void Prepare(engine::StateMachine& machine) override;
};

struct TrophiesState : MenuScreenState {
  TrophiesState() : MenuScreenState("Trophies", 0) {}
};
struct OptionsState : MenuScreenState {
  OptionsState() : MenuScreenState("Options", 0) {}
};
struct CreditsState : MenuScreenState {
  CreditsState() : MenuScreenState("Credits", 0) {}
};
struct AchievementsState : MenuScreenState {
  AchievementsState() : MenuScreenState("Achievements", 0) {}
};
struct ProfileState : MenuScreenState {
  ProfileState() : MenuScreenState("Profile", 0) {}
};
struct ShopState : MenuScreenState {
  ShopState() : MenuScreenState("Shop", 0.2083f) {}
};
struct MultiplayerState : MenuScreenState {
  MultiplayerState() : MenuScreenState("Multiplayer", 0.2083f) {}
};
struct MultiplayerLobbyState : MenuScreenState {
  MultiplayerLobbyState() : MenuScreenState("MultiplayerLobby", 0) {}
};

// Registers every kind above under its type name.
void RegisterMenuStates(engine::StateObjectRegistry& registry);

}  // namespace Redirar
