/*
 * Checks for a quit request and the frame limit before each fixed-length frame, so the count can
 * be 0.
 */
#include "app/headless_runner.h"

namespace app {

std::uint64_t RunHeadless(engine::Engine& engine, const HeadlessOptions& options) {
  std::uint64_t frames = 0;
  while (!engine.QuitRequested() && (options.maxFrames == 0 || frames < options.maxFrames)) {
    engine.Frame(options.frameDelta);
    ++frames;
  }
  return frames;
}

}  // namespace app
