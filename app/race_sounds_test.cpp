/*
 * Checks the sound by listening to the samples the mixer renders, not by watching calls. The first
 * test drives a car at full throttle over flat ground; between frames Record pulls audio from the
 * mixer and Pitch finds its frequency by autocorrelation, to be compared with the engine speed of
 * the same moment. The second works the mixer alone, with single shots and NaN input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/race_sounds.h"
#include "app/sound_mixer.h"
#include "car/axis_car_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "options/engine_options.h"

namespace app {
namespace {

// The strongest period of `mono` between 100 Hz and 1.5 kHz, as a frequency. The first
// lag close to the best one wins, so a tone is not read an octave low.
float Pitch(const std::vector<float>& mono, int sampleRate) {
  // At 22050 Hz the lags run from 14 to 220 samples.
  const int minLag = sampleRate / 1500, maxLag = sampleRate / 100;
  // Every lag is scored over the same n samples, so the scores compare fairly; the recording must
  // be longer than maxLag or nothing is summed.
  const int n = static_cast<int>(mono.size()) - maxLag;
  std::vector<float> r(static_cast<std::size_t>(maxLag + 1), 0);
  float best = 0;
  for (int lag = minLag; lag <= maxLag; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (int i = 0; i < n; ++i) {
      xy += mono[i] * mono[i + lag];
      xx += mono[i] * mono[i];
      yy += mono[i + lag] * mono[i + lag];
    }
    // Dividing by both energies makes the score independent of loudness, and the small constant
    // keeps silence from dividing by zero.
    r[lag] = static_cast<float>(xy / std::sqrt(xx * yy + 1e-12));
    best = std::max(best, r[lag]);
  }
  // First walk to the shortest lag scoring at least 90% of the best, then climb to the top of that
  // peak. A 441 Hz tone at 22050 Hz also peaks at lags 100 and 150, but the walk stops near 50,
  // which gives 441 again.
  int lag = minLag;
  while (lag < maxLag && r[lag] < 0.9f * best) ++lag;
  while (lag < maxLag && r[lag + 1] > r[lag]) ++lag;
  return static_cast<float>(sampleRate) / static_cast<float>(lag);
}

std::vector<float> Record(SoundMixer& mixer, int frames) {
  std::vector<float> stereo(static_cast<std::size_t>(2 * frames));
  mixer.Render(stereo.data(), frames);
  std::vector<float> mono;
  // Keeps the first channel of each interleaved stereo pair.
  for (int i = 0; i < frames; ++i) mono.push_back(stereo[static_cast<std::size_t>(2 * i)]);
  return mono;
}

struct Sample {
  float rpm, pitch;
};

TEST(RaceSounds, TheEngineToneRisesWithEngineSpeedOnAFullThrottleRunAndVolumeZeroSilencesIt) {
  SoundMixer mixer(22050);  // outlives the car, whose sounds it plays
  engine::Engine engine;
  auto owned = std::make_unique<engine::ScriptedInput>();
  // The pointer is taken before ownership moves into the input, so the test can still press the
  // throttle.
  engine::ScriptedInput* script = owned.get();
  engine::Input input(engine, std::move(owned));
  engine::Scene& scene = engine.ActiveScene();
  scene.SetPhysics(std::make_unique<engine::PhysicsWorld>());
  scene.CreateObject("Ground").AddComponent<engine::Collider>(
      engine::ColliderShape::Mesh({{-2000, 0, -2000}, {2000, 0, -2000}, {2000, 0, 2000}, {-2000, 0, 2000}}, {0, 2, 1, 0, 3, 2}));
  engine::GameObject& car = scene.CreateObject("Redirar");
  car.transform().SetPosition({0, 0.36f, 0});
  Kestrix::Car::CarDynamics& dynamics = Kestrix::Car::AssembleCar(car);
  car.AddComponent<Race::AxisCarController>();
  ASSERT_TRUE(dynamics.SetController("axis"));
  car.AddComponent<RaceSounds>(mixer);
  EngineOptions::Current().masterVolume = 1;

  script->SetAxis("Throttle", 1);
  std::vector<Sample> samples;
  // Six seconds of driving at 0.02 s a frame, with a reading every tenth frame: 30 samples.
  for (int frame = 0; frame < 300; ++frame) {
    engine.Frame(0.02f);
    // Between frames the sound card takes what the last frame set: a tenth of a second,
    // of which the tone's glide spoils only the first milliseconds.
    if (frame % 10 != 9) continue;
    const std::vector<float> sound = Record(mixer, 2205);
    // Skipping 441 of the 2205 samples drops the first 20 ms, where the tone is still gliding to
    // its new pitch.
    samples.push_back({dynamics.drivetrain().Rpm(),
                       Pitch(std::vector<float>(sound.begin() + 441, sound.end()), mixer.SampleRate())});
  }
  // Ordered by engine speed, not by time, since a gear change can make a later reading the lower
  // one.
  auto [low, high] = std::minmax_element(samples.begin(), samples.end(),
                                         [](const Sample& a, const Sample& b) { return a.rpm < b.rpm; });
  ASSERT_GT(high->rpm - low->rpm, 3000) << "the run never revved the engine";
  EXPECT_GT(high->pitch, low->pitch * 1.3f);
  // Every reading follows the engine: the firing frequency of its speed, within a few per cent.
  for (const Sample& s : samples)
    EXPECT_NEAR(s.pitch / SoundMixer::EngineFrequency(s.rpm), 1.0f, 0.04f) << s.rpm << " rpm heard at " << s.pitch << " Hz";

  // The option reaches the mixer only through RaceSounds::OnFrame, so a frame has to run before
  // the recording.
  EngineOptions::Current().masterVolume = 0;
  engine.Frame(0.02f);
  Record(mixer, 2205);  // the fade down
  // Single shots must obey the zero volume too, not just the engine tone.
  mixer.Hit(1);
  mixer.Beep(660, 0.2f);
  const std::vector<float> silent = Record(mixer, 2205);
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float s) { return s == 0; }));
  // The options are shared by the whole process, so the full volume is put back for whatever runs
  // next.
  EngineOptions::Current().masterVolume = 1;
}

TEST(SoundMixer, HitsAndBeepsSoundAndEndAndBadValuesStaySilentNotNoisy) {
  SoundMixer mixer(22050);
  auto loudest = [](const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    return m;
  };
  EXPECT_EQ(loudest(Record(mixer, 1000)), 0);
  // A beep of 0.1 s is 2205 samples at this rate, exactly the next recording, so the one after it
  // must be pure zero.
  mixer.Beep(660, 0.1f);
  EXPECT_GT(loudest(Record(mixer, 2205)), 0.1f);
  EXPECT_EQ(loudest(Record(mixer, 1000)), 0) << "the beep outlived its length";
  mixer.Hit(0.8f);
  EXPECT_GT(loudest(Record(mixer, 2205)), 0.1f);
  // A second of sound is thrown away so that the hit has time to fade before the bad values go in.
  Record(mixer, 22050);
  mixer.SetEngine(std::nanf(""), std::nanf(""));
  mixer.SetTyreSlip(std::nanf(""));
  mixer.Hit(std::nanf(""));
  for (float v : Record(mixer, 4410)) ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 1);
}

}  // namespace
}  // namespace app
