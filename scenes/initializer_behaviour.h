#pragma once
// Wires a race scene when it is created: which false-start handler reacts (the
// explanation until the player has seen it, the restart after), the first-lap tutorial
// for a new player (solo races only: a room's race teaches nothing), and the options
// that apply to the car.
#include <functional>
#include <memory>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "progress/game_progress.h"
#include "saves/player_preferences.h"

class FalseStartTutorial;
class FalseStartRestart;
namespace Redirar {
class Tutorial;
}

namespace Race {

struct InitializerData {
  Redirar::Tutorial* tutorial = nullptr;  // the player's steps
  std::function<void()> persist;          // saves the player
  FalseStartTutorial* falseStartTutorial = nullptr;
  FalseStartRestart* falseStartRestart = nullptr;
  std::function<void(engine::Scene&, GameProgress&)> raceTutorial;  // builds the first-lap tutorial
  std::function<void()> applyOptions;               // steering sensitivity and the like
  engine::Event<>* optionsApply = nullptr;           // the game options' apply event
  bool multiplayer = false;
  Tracking::Analytics* analytics = nullptr;  // nullptr: the process's
  engine::Preferences* preferences = nullptr;  // where milestones are remembered; nullptr: the local ones
};

class InitializerBehaviour : public engine::BaseBehaviour {
 public:
  explicit InitializerBehaviour(InitializerData data);
  void OnPauseMenuOptionsApply();
  const std::string& ScreenName() const { return screenName_; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override { subscriptions_.Clear(); }
  std::vector<Dependency> Dependencies() const override { return {{"tutorial", data_.tutorial != nullptr}}; }

 private:
  InitializerData data_;
  Tracking::Analytics& analytics_;
  std::unique_ptr<Kestrix::Saves::PlayerPreferences> prefs_;
  GameProgress progress_;
  std::string screenName_;
  engine::Subscriptions subscriptions_;
};

}  // namespace Race
