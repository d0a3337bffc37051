/*
 * Steps an engine until it asks to quit or the frame limit is reached, optionally paced by the
 * wall clock.
 */
#include "app/headless_runner.h"

#include <chrono>
#include <thread>

namespace app {

std::uint64_t RunHeadless(engine::Engine& engine, const HeadlessOptions& options) {
  std::uint64_t frames = 0;
  auto last = std::chrono::steady_clock::now();
  while (!engine.QuitRequested() && (options.maxFrames == 0 || frames < options.maxFrames)) {
    float dt = options.frameDelta;
    if (options.realTime) {
      // After a slow frame this moment has already passed, so there is no sleep and the delta
      // grows.
      std::this_thread::sleep_until(last + std::chrono::duration<float>(options.frameDelta));
      const auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    engine.Frame(dt);
    ++frames;
  }
  return frames;
}

}  // namespace app
