#pragma once
// The crowd along the track. Four looping sources stand at the sides of the circuit's
// bounds (two long sides, left and right, and two short ones, top and bottom); every frame
// the long ones slide along their side to the car's z and the short ones to its x, so the
// car always has a stand beside it on every side, near or far. Each is heard by distance
// from the car and panned to the side it is on. The crowd hushes while the race is paused.
#include <array>

#include "engine/base_behaviour.h"
#include "engine/math.h"

namespace engine {
class AudioSource;
class GameObject;
class Scene;
}  // namespace engine

namespace app {

class FansSoundController : public engine::BaseBehaviour {
 public:
  explicit FansSoundController(engine::GameObject* car) : car(car) {}
  engine::GameObject* car;
  // How far out from the checkpoints' bounds the stands are, and the distance at which a
  // stand is heard at half its level.
  float margin = 25, halfDistance = 40, level = 0.7f;

  static constexpr std::array<const char*, 4> kSources{"FansScrubLongRight", "FansScrubLongLeft", "FansScrubShortTop",
                                                       "FansScrubShortBottom"};
  engine::AudioSource* Source(int i) const { return sources_[static_cast<std::size_t>(i)]; }

 protected:
  void OnStart() override;
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override { return {{"car", car != nullptr}}; }

 private:
  std::array<engine::AudioSource*, 4> sources_{};
  std::array<engine::Vector3, 4> positions_{};
};

// The crowd's four sources and their controller in `scene`, following `car`.
FansSoundController& AddCrowdSound(engine::Scene& scene, engine::GameObject& car);

}  // namespace app
