#pragma once
// The windowed half of the game. Only the `redirar-window` binary carries it, so SDL,
// OpenGL, ImGui and the display libraries under them are loaded by a process that opens
// a window and by no other: `redirar` hands a windowed run over to `redirar-window`.
#include <cstdint>
#include <filesystem>

#include "app/windowed_race.h"
#include "engine/engine.h"

namespace app {

class WindowedGame {
 public:
  virtual ~WindowedGame() = default;
  // Opens the game's window; false, with the reason logged, when none can be opened.
  virtual bool Open() = 0;
  // Each returns the process's exit status.
  virtual int Race(const WindowedRaceOptions& options) = 0;
  virtual int Scene(engine::Engine& engine, std::uint64_t frames, const std::filesystem::path& screenshot) = 0;
};

}  // namespace app
