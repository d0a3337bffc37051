#pragma once
// Runs the engine without a window: a fixed frame delta, as fast as the CPU allows,
// for a number of frames or until the scene asks to quit.
#include <cstdint>

#include "engine/engine.h"

namespace app {

struct HeadlessOptions {
  float frameDelta = 1.0f / 60.0f;
  std::uint64_t maxFrames = 0;  // 0: until the scene quits
  // Each frame as long as the wall clock says (a room's clock is the server's).
  bool realTime = false;
};

// Returns the number of frames run.
std::uint64_t RunHeadless(engine::Engine& engine, const HeadlessOptions& options);

}  // namespace app
