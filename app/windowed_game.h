#pragma once
// The windowed half of the game. Only the `redirar-window` binary carries it, so SDL,
// OpenGL, ImGui and the display libraries under them are loaded by a process that opens
// a window and by no other: `redirar` hands a windowed run over to `redirar-window`.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "app/windowed_race.h"
#include "engine/engine.h"
#include "scenes/race_scene.h"

namespace app {

class WindowedGame {
 public:
  virtual ~WindowedGame() = default;
  // Opens the game's window; false, with the reason logged, when none can be opened.
  virtual bool Open(int width = 1280, int height = 720) = 0;
  // Each returns the process's exit status.
  virtual int Race(const WindowedRaceOptions& options) = 0;
  // `screenshotNow`, when set, is asked after each frame for a path to save it to.
  virtual int Scene(engine::Engine& engine, std::uint64_t frames, const std::filesystem::path& screenshot,
                    std::function<std::filesystem::path()> screenshotNow = {}) = 0;
  // The follow camera (and smoothed car pose) a race scene in the window gets.
  virtual void AddRaceCamera(engine::Scene& scene, RaceScene& race) = 0;
};

}  // namespace app
