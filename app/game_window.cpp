#include "app/game_window.h"

#include <SDL.h>
#include <imgui.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>

#include "render/gl.h"
#include "render/ui_fonts.h"
#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"

namespace app {

// A variable that is set but empty counts as unset, so WAYLAND_DISPLAY="" alone gives false.
bool GameWindow::DisplayNamed() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::unique_ptr<GameWindow> GameWindow::Open(const WindowSettings& settings) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    spdlog::warn("No window: SDL could not start its video ({})", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<GameWindow> w(new GameWindow);
  // Without a display server SDL may still start a driver that draws nowhere a player sees.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
    spdlog::warn("No window: SDL found no display, only its \"{}\" video driver", driver);
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // A window asked bigger than the screen would open with its edges off the screen, where
  // no player can reach them; the layout follows whatever size it gets.
  int width = settings.width, height = settings.height;
  if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
  }
  w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) {
    spdlog::warn("No window: SDL could not open one ({})", SDL_GetError());
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    spdlog::warn("No window: no OpenGL 3.3 core context ({})", SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // Adaptive vsync where the driver has it, else plain vsync; without either the
  // loop still runs on the wall clock.
  if (settings.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!settings.vsync) SDL_GL_SetSwapInterval(0);
  w->renderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  spdlog::info("Window {}x{} ({}) on {} (OpenGL {}), {} Hz", width, height, driver, w->renderer_,
               reinterpret_cast<const char*>(glGetString(GL_VERSION)), w->RefreshRate());

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // the UI layout is the game's, not a saved window arrangement
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(w->window_, w->context_);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  w->imgui_ = true;
  w->fontScale_ = render::FontScaleFor(w->DrawableSize().y);
  render::LoadUiFonts(w->fontScale_);
  return w;
}

// Runs in the reverse order of Open. The OpenGL backend deletes its GPU objects, so it has to go
// while the context still exists, and the context goes before its window.
GameWindow::~GameWindow() {
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

// ImGui gets the event first, even one that closes the game. The window ID check ignores a close
// request meant for another window.
bool GameWindow::HandleEvent(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
  if (event.type == SDL_QUIT) return true;
  return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
         event.window.windowID == SDL_GetWindowID(window_);
}

engine::Vector2 GameWindow::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// For example, 2560 pixels across a window 1280 units wide give 2. A width of zero gives 1 instead
// of a division by zero.
float GameWindow::PixelsPerPoint() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w > 0 ? DrawableSize().x / static_cast<float>(w) : 1.0f;
}

// SDL reports a rate of 0 when the display does not specify one, so a successful call alone is not
// enough.
int GameWindow::RefreshRate() const {
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

void GameWindow::BeginUiFrame() {
  // A window resized well past its fonts' size gets them baked again, crisp at the new size.
  if (const float scale = render::FontScaleFor(DrawableSize().y); scale != fontScale_) {
    fontScale_ = scale;
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    render::LoadUiFonts(scale);
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void GameWindow::EndUiFrame() {
  // Draws over what the framebuffer already holds, so the scene has to be drawn before this.
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void GameWindow::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace app
