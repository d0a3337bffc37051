// The cost of one frame of a race without drawing: input, the race logic, the car's
// physics at the fixed step, the HUD's texts and the follow camera, as the windowed
// game runs them at 60 frames a second. Measured on the first shipped track with the
// autopilot driving, from lights out onwards; the race restarts (untimed) at the finish.
#include <benchmark/benchmark.h>

#include "app/windowed_race.h"
#include "engine/input.h"
#include "race/checkpoint_controller.h"
#include "race/race_start_controller.h"
#include "scenes/track.h"

namespace {

void RaceFrame(benchmark::State& state, app::WindowedDriver driver) {
  app::RegisteredRace race;
  engine::Engine engine;
  race = app::RegisterRaceScene(engine, "01", driver, 0.6f, 7);
  auto keys = std::make_unique<engine::ScriptedInput>();
  if (driver == app::WindowedDriver::Script)
    keys->beforePoll = [&](engine::ScriptedInput& k) { app::ScriptedDriving(k, engine, *race.track); };
  engine::Input input(engine, std::move(keys));
  bool finished = false;
  const engine::EventToken token = FinishLineController::onFinished.Subscribe([&] { finished = true; });
  const std::string scene = race.track->SceneName();
  auto toLightsOut = [&] {
    engine.LoadScene(scene);
    finished = false;
    while (!engine.FindComponent<RaceStartController>()->IsRaceStarted()) engine.Frame(1.0f / 60);
  };
  toLightsOut();
  for (auto _ : state) {
    engine.Frame(1.0f / 60);
    if (finished) {
      state.PauseTiming();
      toLightsOut();
      state.ResumeTiming();
    }
  }
  FinishLineController::onFinished.Unsubscribe(token);
}

// The autopilot and the player's keys (scripted) drive through different controllers.
void BM_RaceFrameAutopilot(benchmark::State& state) { RaceFrame(state, app::WindowedDriver::Autopilot); }
void BM_RaceFrameKeys(benchmark::State& state) { RaceFrame(state, app::WindowedDriver::Script); }
BENCHMARK(BM_RaceFrameAutopilot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaceFrameKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
