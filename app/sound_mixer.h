#pragma once
// The game's own small mixer. Everything it plays is synthesised: the engine's tone from
// its speed and load, a hiss for sliding tyres, a thud for barrier hits and the start
// lights' beeps, and the scenes' audio sources (menu music and clicks, the crowd), whose
// clips the sound library renders from their descriptions. The game thread sets what
// should sound; the audio thread asks for samples. Both go through one short lock, so
// neither waits on the other for long.
//
// The player's volume scales every effect. Music is scaled by its source's volume alone,
// which the menu music sets from the same option, so the slider is heard once, not twice.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/audio_source.h"

namespace app {

class SoundMixer : public engine::AudioOutput {
 public:
  using ClipSource = std::function<std::shared_ptr<const engine::AudioClip>(const std::string& name, int sampleRate)>;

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

  // Where clips come from, by name; each is asked for once and kept.
  void SetClips(ClipSource clips) { clips_ = std::move(clips); }
  Voice Start(const std::string& clip, bool loop, float volume, float pan, engine::AudioBus bus) override;
  void Set(Voice voice, float volume, float pan) override;
  void Stop(Voice voice) override;
  bool Playing(Voice voice) const override;

  // The engine's fundamental in Hz at `rpm`: the firing frequency of eight cylinders.
  static float EngineFrequency(float rpm) { return rpm / 60.0f * 4.0f; }

 private:
  struct Tone {
    enum class Kind { Hit, Beep } kind;
    float frequency = 0, length = 0, age = 0, gain = 0, phase = 0;
  };

  struct ClipVoice {
    Voice id = 0;
    std::shared_ptr<const engine::AudioClip> clip;
    double position = 0, step = 1;
    bool loop = false, stopping = false, done = false;
    float volume = 0, pan = 0, playVolume = 0, playPan = 0;
    engine::AudioBus bus = engine::AudioBus::Effects;
  };

  const int sampleRate_;
  mutable std::mutex mutex_;
  ClipSource clips_;
  std::map<std::string, std::shared_ptr<const engine::AudioClip>> clipCache_;  // game thread only
  std::vector<ClipVoice> clipVoices_;
  Voice nextVoice_ = 1;
  // Wanted values (game thread) and the ones playing (audio thread).
  float rpm_ = 0, load_ = 0, slip_ = 0, volume_ = 1;
  bool engineOn_ = false;
  float playRpm_ = 0, playLoad_ = 0, playSlip_ = 0, playVolume_ = 1, engineGain_ = 0;
  double phase_ = 0;
  float noiseLow_ = 0;
  std::vector<Tone> voices_;
  std::minstd_rand random_{12345};
};

}  // namespace app
