#pragma once
// What happens on a false start. The warning always shows; then either the rule is
// explained once (a popup that freezes the race) or, once the player has seen it, the
// race restarts after a short delay. Each handler acts on the first report only, however
// many countdown frames report the car away from its start.
#include <functional>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/routine.h"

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
