#pragma once
// What happens on a false start. The warning always shows; then either the rule is
// explained once (a popup that freezes the race) or, once the player has seen it, the
// race restarts after a short delay. Each handler acts on the first report only, however
// many countdown frames report the car away from its start.
#include <functional>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/routine.h"

namespace engine {
class Canvas;
class Button;
}  // namespace engine
namespace Race {
class RaceStateMachineBehaviour;
}

class FalseStartWarning : public engine::BaseBehaviour {
 public:
  using Template = std::function<engine::GameObject&(engine::Scene&, engine::GameObject& parent)>;
  FalseStartWarning(engine::GameObject* raceInterface, Template warningTemplate)
      : raceInterface(raceInterface), warningTemplate_(std::move(warningTemplate)) {}

  void FalseStart();
  engine::GameObject* Warning() const { return warning; }

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }
  std::vector<Dependency> Dependencies() const override { return {{"raceInterface", raceInterface != nullptr}}; }

 private:
  engine::GameObject* raceInterface;
  Template warningTemplate_;
  bool started = false;
  engine::GameObject* warning = nullptr;
  engine::Subscriptions subscriptions_;
};

class FalseStartRestart : public engine::BaseBehaviour {
 public:
  // Reloads the race scene (after an interstitial, when the advert manager has one).
  using Reload = std::function<void()>;
  explicit FalseStartRestart(Reload loader) : loader(std::move(loader)) {}

  void FalseStart();
  bool IsRestartCalled() const { return isRestartCalled; }
  float delay = 3;

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  engine::Routine RestartLater();
  Reload loader;
  bool isRestartCalled = false;
  engine::Subscriptions subscriptions_;
};

// The popup that explains the rule: it shows itself and its parent, and its one button
// closes it (what else the button does is wired in scene data).
class FalseStartTutorialPopupBehaviour : public engine::BaseBehaviour {
 public:
  explicit FalseStartTutorialPopupBehaviour(engine::Button* button) : button(button) {}
  void Open();
  void Close();
  bool IsOpen() const;
  engine::Button* button;
};

// The first false start of a player who has not seen the rule: a second later the race
// freezes under a popup that explains it.
class FalseStartTutorial : public engine::BaseBehaviour {
 public:
  FalseStartTutorial(FalseStartTutorialPopupBehaviour* popup, Race::RaceStateMachineBehaviour* race,
                     engine::Canvas* scaler)
      : popup(popup), race(race), scaler(scaler) {}

  void FalseStart();
  float delay = 1;
  FalseStartTutorialPopupBehaviour* popup;
  Race::RaceStateMachineBehaviour* race;
  engine::Canvas* scaler;

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }
  std::vector<Dependency> Dependencies() const override {
    return {{"popup", popup != nullptr}, {"race", race != nullptr}};
  }

 private:
  engine::Routine ShowLater();
  bool started = false;
  engine::Subscriptions subscriptions_;
};
