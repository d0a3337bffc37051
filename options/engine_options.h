#pragma once
// The engine-wide values the game options drive: multisample count, mipmap levels
// skipped, master volume. The windowed renderer and the audio mixer read them when they
// set themselves up and on every change; headless runs only keep them.
#include <cstdint>

#include "engine/event.h"

struct EngineOptions {
  std::int32_t antialiasing = 0;
  std::int32_t textureLimit = 0;
  float masterVolume = 1.0f;

  // The process's values.
  static EngineOptions& Current();
  // Raised after any of the three values is set through the options.
  static engine::Event<>& Changed();
};
