// redirar-window: the game with its window (SDL2, OpenGL, ImGui). It takes the same
// command line as redirar, which starts it; without a usable display it runs headless.
#include <spdlog/spdlog.h>

#include <iostream>

#include "app/game_main.h"
#include "app/game_window.h"
#include "app/windowed_runner.h"

namespace {

class Window : public app::WindowedGame {
 public:
  bool Open(int width, int height) override {
    app::WindowSettings settings;
    settings.width = width;
    settings.height = height;
    window_ = app::GameWindow::Open(settings);
    return window_ != nullptr;
  }

  int Race(const app::WindowedRaceOptions& options) override {
    try {
      const app::WindowedRaceResult result = app::RunWindowedRace(*window_, options);
      spdlog::info("{} frames; the car moved {:.1f} m from the grid{}", result.frames, result.distance,
                   result.raceStarted ? "" : " (the lights never went out)");
      // The exit code is 1 only when a screenshot was asked for and not saved.
      return options.screenshot.empty() || result.screenshotSaved ? 0 : 1;
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 1;
    }
  }

  int Scene(engine::Engine& engine, std::uint64_t frames, const std::filesystem::path& screenshot,
            std::function<std::filesystem::path()> screenshotNow) override {
    app::WindowedOptions options;
    options.maxFrames = frames;
    options.screenshot = screenshot;
    options.screenshotNow = std::move(screenshotNow);
    try {
      const app::WindowedResult result = app::RunWindowed(engine, *window_, std::move(options));
      return screenshot.empty() || result.screenshotSaved ? 0 : 1;
    } catch (const std::exception& e) {
      // A model file that is missing or broken: the window cannot draw the game.
      std::cerr << e.what() << "\n";
      return 1;
    }
  }

  // The app:: qualifier matters: a bare name would find this method and recurse forever.
  void AddRaceCamera(engine::Scene& scene, RaceScene& race) override { app::AddRaceCamera(scene, race); }

 private:
  // Null until Open succeeds, then owned here and reused by each later run.
  std::unique_ptr<app::GameWindow> window_;
};

}  // namespace

int main(int argc, char** argv) {
  // Lives on main's stack, so it outlasts the whole GameMain call that borrows it.
  Window window;
  return app::GameMain(argc, argv, &window);
}
