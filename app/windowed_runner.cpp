/*
 * Runs the engine in a desktop window until the window closes, the engine asks to quit or the
 * frame limit is reached. Each pass drains the SDL events, passes the pointer and wheel to the
 * router, advances the engine by one frame, then draws the scene and its overlays and presents
 * them. One DesktopInput, owned by the loop, serves both the window's events and, through a thin
 * view, the engine's input. A screenshot can be taken on request or on the last frame.
 */
#include "app/windowed_runner.h"
#include "app/windowed_race.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "app/desktop_input.h"
#include "app/game_window.h"
#include "app/pointer_router.h"
#include "app/race_overlays.h"
#include "render/screenshot.h"
#include "render/sprite_textures.h"
#include "render/ui_painter.h"
#include "engine/device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_navigator.h"

namespace app {

namespace {

// Hands what the desktop reports to the input while the runner keeps the device itself
// for the window's events and the pointer.
class DesktopView : public engine::InputSource {
 public:
  explicit DesktopView(DesktopInput& desktop) : desktop_(desktop) {}
  void Poll(engine::InputState& state) override { desktop_.Poll(state); }

 private:
  DesktopInput& desktop_;
};

}  // namespace

WindowedResult RunWindowed(engine::Engine& engine, GameWindow& window, WindowedOptions options) {
  DesktopInput desktop;
  // A source given by the caller replaces the desktop's keys, though the pointer still comes from
  // `desktop`. `desktop` is declared before `input` so that it outlives the view's reference to
  // it.
  std::unique_ptr<engine::InputSource> source =
      options.input ? std::move(options.input) : std::make_unique<DesktopView>(desktop);
  if (options.wrapInput) source = options.wrapInput(std::move(source));
  engine::Input input(engine, std::move(source));
  PointerRouter router(engine);
  engine::FocusNavigator focus(engine);
  GameSound();  // the menus' music and clicks play from the first frame
  render::SceneRenderer renderer;
  render::SpriteTextures pictures;

  using Clock = std::chrono::steady_clock;
  const float firstDelta = 1.0f / static_cast<float>(window.RefreshRate());
  Clock::time_point last{};
  WindowedResult result;
  bool closed = false;
  while (!closed && !engine.QuitRequested() && (options.maxFrames == 0 || result.frames < options.maxFrames)) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      // Closing doesn't break out: the current pass still runs to its end, so the last frame's
      // screenshot is taken.
      if (window.HandleEvent(event)) closed = true;
      desktop.HandleEvent(event);
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        engine::ApplicationPause().Invoke(true);
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        engine::ApplicationPause().Invoke(false);
    }
    const engine::Vector2 size = window.DrawableSize();
    const float pointsPerPixel = 1.0f / window.PixelsPerPoint();
    desktop.SetScreen(size.y, window.PixelsPerPoint());
    desktop.Advance();
    router.SetPointer(desktop.Pointer(), desktop.PointerHeld());
    router.Wheel(desktop.TakeWheel());
    SizeCanvases(engine, size);

    const Clock::time_point now = Clock::now();
    // `last` is still the clock's epoch on the first pass, so one refresh period stands in: 1/60 s
    // at 60 Hz.
    const float wall = last == Clock::time_point{} ? firstDelta : std::chrono::duration<float>(now - last).count();
    const float dt = std::clamp(wall, 0.0f, options.maxFrameDelta);
    last = now;
    // A fixed delta ignores the clock. Otherwise a stall is capped in the first argument only:
    // with a maxFrameDelta of 0.1, a 2 s hitch passes 0.1 and 2.
    if (options.fixedFrameDelta > 0) engine.Frame(options.fixedFrameDelta);
    else engine.Frame(dt, std::max(wall, 0.0f));
    ++result.frames;

    // Canvases made during the frame lay out for this window too.
    SizeCanvases(engine, size);
    window.BeginUiFrame();
    ImDrawList* overlay = ImGui::GetBackgroundDrawList();
    renderer.Draw(engine, size, overlay, pointsPerPixel);
    // Needs the view projection of the Draw just above. The overlay list paints in the order it is
    // filled, so the UI covers the flashes and the minimap.
    DrawCameraFlashes(engine, renderer.ViewProjection(), size, *overlay, pointsPerPixel);
    DrawMinimap(engine, size, *overlay, pointsPerPixel);
    render::PaintUi(render::CollectUiDraws(engine), *overlay, size.y, pointsPerPixel,
            [&pictures](const std::string& sprite) { return pictures.Get(sprite); });
    window.EndUiFrame();
    if (options.screenshotNow)
      if (const std::filesystem::path shot = options.screenshotNow(); !shot.empty())
        render::SaveScreenshot(shot, static_cast<int>(size.x), static_cast<int>(size.y));
    // Worked out after the engine's frame, which may itself request the quit, and after the count
    // went up: with maxFrames 300 it holds on the 300th pass.
    const bool lastFrame = closed || engine.QuitRequested() || (options.maxFrames && result.frames == options.maxFrames);
    if (lastFrame && !options.screenshot.empty())
      result.screenshotSaved =
          render::SaveScreenshot(options.screenshot, static_cast<int>(size.x), static_cast<int>(size.y));
    window.Present();
  }
  return result;
}

}  // namespace app
