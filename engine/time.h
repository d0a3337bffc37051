#pragma once
// The engine's clocks. Game time is scaled by timeScale (0 while paused); real time is not.
// During a physics step `time` reads the physics clock and `deltaTime` the fixed step.
#include <cstdint>

namespace engine {

struct Time {
  double time = 0;                 // game seconds since the engine started
  double realtimeSinceStartup = 0;  // real seconds, unaffected by the time scale
  double fixedTime = 0;            // game seconds at the last physics step
  float deltaTime = 0;             // game seconds of this frame (or the fixed step)
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  std::uint64_t frameCount = 0;
  bool inPhysicsStep = false;
};

}  // namespace engine
