#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, swapping in step with the
// display (vsync), and Dear ImGui set up on it for the UI layer. One per process.
#include <memory>
#include <string>

#include "engine/math.h"

struct SDL_Window;
union SDL_Event;

namespace app {

struct WindowSettings {
  std::string title = "Redirar";
  int width = 1280;
  int height = 720;
  bool vsync = true;
};

class GameWindow {
 public:
  // Opens the window; nullptr with the reason logged when there is no display, no
  // OpenGL 3.3 or SDL fails in any other way.
  static std::unique_ptr<GameWindow> Open(const WindowSettings& settings);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Whether the environment names a display at all (X11 or Wayland).
  static bool DisplayNamed();

  // Lets ImGui see the event; true when the player closed the window.
  bool HandleEvent(const SDL_Event& event);
  // In pixels, which can differ from window coordinates on HiDPI screens.
  engine::Vector2 DrawableSize() const;
  float PixelsPerPoint() const;
  // The display's refresh rate in hertz (60 when SDL cannot tell).
  int RefreshRate() const;
  const std::string& RendererName() const { return renderer_; }

  // Starts an ImGui frame; the UI painter draws into it.
  void BeginUiFrame();
  // Renders the ImGui frame over the scene.
  void EndUiFrame();
  void Present();

 private:
  GameWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool imgui_ = false;
  float fontScale_ = 1;
  std::string renderer_;
};

}  // namespace app
