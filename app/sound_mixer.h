#pragma once
// The game's own small mixer. Everything it plays is synthesised: the engine's tone from
// its speed and load, a hiss for sliding tyres, a thud for barrier hits and the start
// lights' beeps. The game thread sets what should sound; the audio thread asks for
// samples. Both go through one short lock, so neither waits on the other for long.
#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

namespace app {

class SoundMixer {
 public:
  explicit SoundMixer(int sampleRate = 44100);

  int SampleRate() const { return sampleRate_; }
  // The engine's speed in revolutions per minute and its load (the throttle, 0 to 1);
  // the tone glides to new values within a few milliseconds so it never clicks.
  void SetEngine(float rpm, float load);
  void StopEngine();
  // How hard the tyres slide, 0 to 1.
  void SetTyreSlip(float amount);
  // A barrier hit, 0 (a brush) to 1 (a crash).
  void Hit(float strength);
  // A tone of `frequency` Hz for `seconds`: the start lights.
  void Beep(float frequency, float seconds);
  // The player's volume, 0 to 1; 0 is silence.
  void SetVolume(float volume);

  // Fills `frames` interleaved stereo frames (2 x `frames` floats) in [-1, 1].
  void Render(float* out, int frames);

  // The engine's fundamental in Hz at `rpm`: the firing frequency of eight cylinders.
  static float EngineFrequency(float rpm) { return rpm / 60.0f * 4.0f; }

 private:
  struct Voice {
    enum class Kind { Hit, Beep } kind;
    float frequency = 0, length = 0, age = 0, gain = 0, phase = 0;
  };

  const int sampleRate_;
  std::mutex mutex_;
  // Wanted values (game thread) and the ones playing (audio thread).
  float rpm_ = 0, load_ = 0, slip_ = 0, volume_ = 1;
  bool engineOn_ = false;
  float playRpm_ = 0, playLoad_ = 0, playSlip_ = 0, playVolume_ = 1, engineGain_ = 0;
  double phase_ = 0;
  float noiseLow_ = 0;
  std::vector<Voice> voices_;
  std::minstd_rand random_{12345};
};

}  // namespace app
