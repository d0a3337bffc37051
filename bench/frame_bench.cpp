// The cost of one frame of a race without drawing: input, the race logic, the car's
// physics at the fixed step, the shadow cars, the HUD's texts and the follow camera, as
// the windowed game runs them at 60 frames a second. Measured on the first shipped track
// from lights out onwards; the race restarts (untimed) at the finish.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/game_window.h"
#include "render/gl.h"
#include "render/scene_renderer.h"
#include "render/sprite_textures.h"
#include "render/ui_painter.h"
#include "engine/ui/canvas.h"
#include "app/windowed_race.h"
#include "progress/game_settings.h"
#include "car/desktop_controls.h"
#include "engine/device.h"
#include "engine/input.h"
#include "race/checkpoint_controller.h"
#include "race/race_start_controller.h"
#include "track/track.h"

namespace {

void RaceFrame(benchmark::State& state, app::WindowedDriver driver) {
  // The race stores bests and ghosts; keep them out of the player's own files.
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "redirar-frame-bench";
  std::filesystem::remove_all(data);
  engine::SetDataDirectory(data.string());
  engine::Engine engine;
  const auto track = app::RegisterWindowedRaces(engine, "01", driver, 0.6f, 7u);
  auto keys = std::make_unique<engine::ScriptedInput>();
  Race::DesktopTilt* tilt = nullptr;
  if (driver == app::WindowedDriver::Script)
    keys->beforePoll = [&](engine::ScriptedInput& k) { app::ScriptedDriving(k, engine, *track, tilt->Tilt()); };
  auto tilted = std::make_unique<Race::DesktopTilt>(std::move(keys), engine.time(), Race::DesktopControlsSettings::Load());
  tilt = tilted.get();
  engine::Input input(engine, std::move(tilted));
  bool finished = false;
  const engine::EventToken token =
      FinishLineController::onFinished.Subscribe([&](const LapResult&) { finished = true; });
  const std::string scene = track->SceneName();
  auto toLightsOut = [&] {
    engine.LoadScene(scene);
    finished = false;
    while (!engine.FindComponent<RaceStartController>()->IsRaceStarted()) engine.Frame(1.0f / 60);
  };
  toLightsOut();
  int laps = 0;
  for (auto _ : state) {
    engine.Frame(1.0f / 60);
    if (finished) {
      ++laps;
      state.PauseTiming();
      toLightsOut();
      state.ResumeTiming();
    }
  }
  FinishLineController::onFinished.Unsubscribe(token);
  // Laps finished while measuring: a car stuck on the grid would make frames look cheap.
  state.counters["laps"] = laps;
}

// The autopilot drives through the "ai" controller; the player's keys (scripted) through
// the desktop tilt, the bound on-screen buttons and the tilt controller.
void BM_RaceFrameAutopilot(benchmark::State& state) { RaceFrame(state, app::WindowedDriver::Autopilot); }
void BM_RaceFrameKeys(benchmark::State& state) { RaceFrame(state, app::WindowedDriver::Script); }
BENCHMARK(BM_RaceFrameAutopilot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaceFrameKeys)->Unit(benchmark::kMicrosecond);

// The drawn frames per second of the last run at each preset and of glxgears, for the
// summary line at the end.
double lowFps = 0, highFps = 0;
std::vector<double> glxgearsFps;

// A drawn frame at 1280 x 720 at one graphics preset: the race's frame, the scene and the
// HUD drawn and finished on the GPU (Mesa's software renderer under Xvfb), without waiting
// for vsync. Skipped when no window opens.
void DrawnFrame(benchmark::State& state, bool high) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // the race's sound plays nowhere
  app::WindowSettings settings;
  settings.vsync = false;
  auto window = app::GameWindow::Open(settings);
  if (!window) {
    // A virtual X server started a moment ago may not take clients yet.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    window = app::GameWindow::Open(settings);
  }
  if (!window) {
    state.SkipWithError("no window: run under xvfb-run");
    return;
  }
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "redirar-drawn-frame-bench";
  std::filesystem::remove_all(data);
  engine::SetDataDirectory(data.string());
  engine::Engine engine;
  const auto track = app::RegisterWindowedRaces(engine, "01", app::WindowedDriver::Autopilot, 0.6f, 7u);
  GameSettings::GetInstance().Options(high ? GameOptions::HighSettings() : GameOptions::LowSettings());
  engine.LoadScene(track->SceneName());
  for (int i = 0; i < 300; ++i) engine.Frame(1.0f / 60);  // off the grid, lights out
  render::SceneRenderer renderer;
  render::SpriteTextures pictures;
  const engine::Vector2 size = window->DrawableSize();
  for (engine::Canvas* canvas : engine.ActiveScene().FindComponents<engine::Canvas>(true)) canvas->SetScreenSize(size);
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    engine.Frame(1.0f / 60);
    window->BeginUiFrame();
    ImDrawList* overlay = ImGui::GetBackgroundDrawList();
    renderer.Draw(engine, size, overlay);
    render::PaintUi(render::CollectUiDraws(engine), *overlay, size.y, 1,
                 [&pictures](const std::string& sprite) { return pictures.Get(sprite); });
    window->EndUiFrame();
    glFinish();
    window->Present();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (seconds > 0) (high ? highFps : lowFps) = static_cast<double>(state.iterations()) / seconds;
}
void BM_DrawnFrameLow(benchmark::State& state) { DrawnFrame(state, false); }
void BM_DrawnFrameHigh(benchmark::State& state) { DrawnFrame(state, true); }

// glxgears at the same size on the same X server, run before and after the game's frames:
// a yardstick that moves with the machine's load, so the ratio means something on a busy
// machine. Its own count of the frames of its second five seconds (the first warm it up).
void BM_Glxgears(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  for (auto _ : state) {
    FILE* gears = popen("vblank_mode=0 timeout 11 glxgears -geometry 1280x720 2>/dev/null", "r");
    if (!gears) {
      state.SkipWithError("glxgears does not start (mesa-utils)");
      return;
    }
    char line[256];
    double fps = 0;
    while (std::fgets(line, sizeof line, gears))
      if (const char* at = std::strstr(line, "seconds = ")) fps = std::atof(at + 10);
    pclose(gears);
    if (fps <= 0) {
      state.SkipWithError("glxgears printed no frame rate");
      return;
    }
    glxgearsFps.push_back(fps);
    state.SetIterationTime(1 / fps);
    state.counters["fps"] = fps;
  }
}

BENCHMARK(BM_Glxgears)->Name("BM_GlxgearsBefore")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DrawnFrameLow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawnFrameHigh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Glxgears)->Name("BM_GlxgearsAfter")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!glxgearsFps.empty() && lowFps > 0) {
    double gears = 0;
    for (double fps : glxgearsFps) gears += fps / static_cast<double>(glxgearsFps.size());
    std::printf("drawn frame: low %.1f fps (%.2fx glxgears), high %.1f fps (%.2fx low), glxgears %.1f fps\n", lowFps,
                lowFps / gears, highFps, highFps / lowFps, gears);
  }
  return 0;
}
