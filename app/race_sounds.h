#pragma once
// What a race sounds like: on the player's car, it tells the mixer every frame the
// engine's speed and load and how hard the tyres slide, thuds on barrier hits and beeps
// with the start lights (a high one at lights out). It follows the master volume, and
// the engine falls silent while the race is paused.
#include "engine/component.h"
#include "engine/event.h"

namespace Kestrix::Car {
class CarDynamics;
}

namespace app {

class SoundMixer;

class RaceSounds : public engine::Component {
 public:
  explicit RaceSounds(SoundMixer& mixer) : mixer_(mixer) {}

  void OnCollisionEnter(const engine::Collision& collision) override;

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  SoundMixer& mixer_;
  Kestrix::Car::CarDynamics* dynamics_ = nullptr;
  int lightsOn_ = 0;
  engine::Subscriptions subscriptions_;
};

}  // namespace app
