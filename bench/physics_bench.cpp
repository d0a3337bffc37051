// Cost of the car on a track: one physics step with the autopilot driving (the frame
// around it included), and a whole headless lap. The lap's counters give simulated race
// seconds per wall second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "car/autopilot.h"
#include "engine/engine.h"
#include "scenes/track_drive.h"
#include "scenes/track_scene.h"

namespace {

std::shared_ptr<const Redirar::Track> Track(const char* name) {
  return Redirar::LoadTrack(Redirar::DefaultTracksFolder() / name);
}

void BM_PhysicsStepOfTheCarOnATrack(benchmark::State& state) {
  const auto track = Track("track-05.json");
  engine::Engine engine;
  engine.RegisterScene(track->SceneName(), [track](engine::Scene& s) { Redirar::BuildTrackScene(s, track); });
  engine.LoadScene(track->SceneName());
  auto& autopilot = engine.ActiveScene().Find("Redirar")->AddComponent<Race::Autopilot>(track->line,
                                                                                      Race::AutopilotOptions{});
  for (int i = 0; i < 500; ++i) engine.Frame(0.02f);  // up to speed, away from the grid
  // A closed track: the autopilot keeps lapping, so every step is a step of real driving.
  for (auto _ : state) engine.Frame(0.02f);  // one physics step and one frame
  state.counters["distance_m"] = autopilot.Distance();
}
BENCHMARK(BM_PhysicsStepOfTheCarOnATrack)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_HeadlessLap(benchmark::State& state) {
  const auto track = Track("track-05.json");
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const Redirar::LapResult lap = Redirar::DriveLap(track, {.skill = 0.5f});
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    simulated += lap.physicsSteps * 0.02;
    benchmark::DoNotOptimize(lap.time);
  }
  state.counters["lap_s"] = simulated / static_cast<double>(state.iterations());
  state.counters["sim_per_wall"] = simulated / wall;
}
BENCHMARK(BM_HeadlessLap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
