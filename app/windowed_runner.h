#pragma once
// Runs the engine in the game's window. One frame of the window, in order:
//   1. SDL's events go to ImGui and the desktop input's queue (keys, mouse, gamepad);
//   2. the desktop input takes this frame's share of its queue; every canvas learns the
//      drawable size, and the pointer router the pointer;
//   3. Engine::Frame with the wall-clock time since the last frame, clamped so a
//      stall (a window drag, a breakpoint) does not turn into a burst of physics steps;
//      the fixed physics step is the engine's own;
//   4. the 3D scene, the shadow labels and the UI model are drawn;
//   5. the last frame is saved as a screenshot when asked; the buffers swap, waiting
//      for the display's refresh (vsync).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "render/scene_renderer.h"
#include "engine/engine.h"
#include "engine/input.h"

namespace app {

class GameWindow;

struct WindowedOptions {
  std::uint64_t maxFrames = 0;         // 0: until the player closes the window or the game quits
  std::filesystem::path screenshot;    // written after the last frame, when set
  // Asked after each frame is drawn: a path to save that frame to, or empty.
  std::function<std::filesystem::path()> screenshotNow;
  float maxFrameDelta = 0.1f;          // seconds
  // Every frame this long when above 0, so two runs reach the same moment in the same frame.
  float fixedFrameDelta = 0;
  // Replaces the keyboard and gamepad as what the game reads (scripted runs); the mouse
  // still works the UI.
  std::unique_ptr<engine::InputSource> input;
  // Wraps whatever the game reads, e.g. to add the controls' tilt.
  std::function<std::unique_ptr<engine::InputSource>(std::unique_ptr<engine::InputSource>)> wrapInput;
};

struct WindowedResult {
  std::uint64_t frames = 0;
  bool screenshotSaved = false;
};

WindowedResult RunWindowed(engine::Engine& engine, GameWindow& window, WindowedOptions options);

}  // namespace app
