// Cost of the frame loop itself: one frame over 1,000 active components, and resuming
// 10,000 routines that each wait one frame.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace {

class Spinner : public engine::Component {
 public:
  float angle = 0;

 protected:
  void OnPhysicsStep() override { angle += 0.1f; }
  void OnFrame() override { transform().SetLocalEulerAngles({0, angle, 0}); }
  void OnLateFrame() override { angle *= 0.999f; }
};

void BM_FrameWith1000Components(benchmark::State& state) {
  engine::Engine engine;
  for (int i = 0; i < 1000; ++i) engine.ActiveScene().CreateObject("o" + std::to_string(i)).AddComponent<Spinner>();
  engine.Frame(0.02f);
  for (auto _ : state) engine.Frame(0.02f);  // one physics step and one frame each
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith1000Components);

class Host : public engine::Component {};

void BM_TenThousandRoutineResumes(benchmark::State& state) {
  engine::Engine engine;
  Host& host = engine.ActiveScene().CreateObject("host").AddComponent<Host>();
  auto forever = []() -> engine::Routine {
    for (;;) co_await engine::NextFrame();
  };
  for (int i = 0; i < 10000; ++i) host.StartRoutine(forever());
  for (auto _ : state) engine.routines().ResumeDue(), ++engine.time().frameCount;
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandRoutineResumes);

}  // namespace

BENCHMARK_MAIN();
