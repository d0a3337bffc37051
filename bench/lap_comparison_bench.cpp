// What the lap analysis costs at the end of a race: comparing two real autopilot laps of
// a medium track (track-03, bronze against platinum, about 4 000 samples each, compared
// every 2 m), and building the page over that comparison. The results screen does both
// in one frame, so together they should stay well inside a frame's budget.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "engine/engine.h"
#include "ghosts/lap_analysis_page.h"
#include "ghosts/lap_comparison.h"
#include "progress/trophy_ghosts.h"
#include "track/track.h"
#include "scenes/track_scene.h"

namespace {

struct Laps {
  std::shared_ptr<const Redirar::Track> track = Redirar::LoadTrack(Redirar::DefaultTracksFolder() / "track-03.json");
  CarDataCollection bronze = Load(ShadowType::Bronze), platinum = Load(ShadowType::Platinum);

  static CarDataCollection Load(ShadowType type) {
    auto ghost = LoadShippedTrophyGhost("track-03", type);
    if (!ghost || ghost->list.empty()) throw std::runtime_error("a shipped trophy ghost of track-03 is missing");
    return *ghost;
  }
};

const Laps& Shipped() {
  static const Laps laps;
  return laps;
}

void BM_CompareLaps(benchmark::State& state) {
  const Laps& laps = Shipped();
  for (auto _ : state) benchmark::DoNotOptimize(Redirar::CompareLaps(laps.bronze, laps.platinum, *laps.track));
  state.counters["samples"] = static_cast<double>(laps.bronze.list.size() + laps.platinum.list.size());
}
BENCHMARK(BM_CompareLaps)->Unit(benchmark::kMillisecond);

void BM_BuildLapAnalysisPage(benchmark::State& state) {
  const Laps& laps = Shipped();
  const Redirar::LapComparison comparison = Redirar::CompareLaps(laps.bronze, laps.platinum, *laps.track);
  engine::Engine engine;
  for (auto _ : state) {
    Redirar::LapAnalysisPage& page = Redirar::BuildLapAnalysisPage(engine.ActiveScene(), comparison, *laps.track);
    state.PauseTiming();
    state.counters["objects"] = static_cast<double>(page.gameObject().ChildCount());
    engine.Destroy(page.gameObject());
    engine.FlushDestroyed();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildLapAnalysisPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
