#pragma once
// A car that has come to a stop against a barrier or a wall, with the penalty ticking,
// gets a hint once it has sat there for `delay` seconds of racing: how to back away and
// how to start again. The hint goes as soon as the car moves off.
//
// On the player's car, where its contacts arrive. It watches only while the race runs
// (lights out to the finish) and measures the car's speed from its pose at each physics
// step, so a paused race neither counts nor shows anything new.
#include <functional>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/math.h"

namespace engine {
class Text;
}

class StuckHint : public engine::BaseBehaviour {
 public:
  // `hint` is shown and hidden; `text` gets `message()` each time it is shown, so the
  // hint names the controls the player drives with at that moment.
  StuckHint(engine::GameObject* hint, engine::Text* text, std::function<std::string()> message)
      : hint(hint), text(text), message(std::move(message)) {}

  float delay = 3;          // seconds stopped against a barrier before the hint
  float stoppedSpeed = 0.5f;  // m/s: below this the car stands
  float movingSpeed = 1.5f;   // m/s: above this it has moved off
  // A contact this recent when the car stops counts as stopping against the barrier:
  // a car at rest may settle a hair away from it.
  float contactMemory = 0.5f;

  engine::GameObject* hint;
  engine::Text* text;
  std::function<std::string()> message;

  bool Shown() const;
  void OnCollisionEnter(const engine::Collision& collision) override { Noticed(collision); }
  void OnCollisionStay(const engine::Collision& collision) override { Noticed(collision); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnPhysicsStep() override;
  std::vector<Dependency> Dependencies() const override { return {{"hint", hint != nullptr}}; }

 private:
  void Noticed(const engine::Collision& collision);
  void Show(bool shown);
  void Reset();

  engine::Subscriptions raceEvents_;
  bool racing_ = false;
  bool havePosition_ = false;
  engine::Vector3 last_;
  double clock_ = 0;         // seconds of racing, counted in physics steps
  double lastContact_ = -1e9;
  bool stopped_ = false;
  bool againstBarrier_ = false;
  double stoppedSince_ = 0;
};
