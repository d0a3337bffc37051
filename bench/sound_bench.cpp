// The sound's costs: rendering each shipped clip from its description (paid once, on the
// game thread, when a clip first plays), and mixing a busy moment of a race (the engine
// tone and tyres, four crowd sources, a click) as the audio thread does, in buffers of
// 1,024 frames at 44.1 kHz. The mix's "realtime" counter is audio seconds per CPU second.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/sound_library.h"
#include "app/sound_mixer.h"

namespace {

void RenderClip(benchmark::State& state, const char* name) {
  for (auto _ : state) {
    auto clip = app::LoadSound(name, 44100);
    benchmark::DoNotOptimize(clip);
    if (!clip) state.SkipWithError("no clip (run from the repository root)");
  }
}
BENCHMARK_CAPTURE(RenderClip, menu_music, "Music/menu")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderClip, crowd, "Crowd/stands")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderClip, click, "UI/click")->Unit(benchmark::kMicrosecond);

void MixRaceMoment(benchmark::State& state) {
  app::SoundMixer mixer(44100);
  mixer.SetClips(app::LoadSound);
  mixer.SetEngine(9000, 1);
  mixer.SetTyreSlip(0.5f);
  for (int i = 0; i < 4; ++i) mixer.Start("Crowd/stands", true, 0.3f, i % 2 ? -0.6f : 0.6f, engine::AudioBus::Effects);
  std::vector<float> buffer(2 * 1024);
  std::int64_t frames = 0;
  for (auto _ : state) {
    if (frames % 44100 < 1024) mixer.Start("UI/click", false, 1, 0, engine::AudioBus::Effects);
    mixer.Render(buffer.data(), 1024);
    benchmark::DoNotOptimize(buffer.data());
    frames += 1024;
  }
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(MixRaceMoment)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
