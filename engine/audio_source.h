#pragma once
// Sound as scenes see it. An AudioSource component plays one named clip (looped or once)
// at its volume and stereo pan; it keeps what it plays readable, so a headless run, which
// has no sound, still knows what would sound. The process's AudioOutput, when the
// windowed game sets one, is what makes it heard: it turns clip names into samples and
// mixes the voices. Two buses: music, and effects; the output decides how the player's
// volume applies to each.
//
// A source's voice ends with the source: disabling or destroying it stops the sound, so
// a scene that ends leaves nothing playing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {

// Mono samples in [-1, 1].
struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;
  double Seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0; }
};

enum class AudioBus { Music, Effects };

class AudioOutput {
 public:
  using Voice = std::uint64_t;  // 0 is none
  virtual ~AudioOutput() = default;
  // Starts `clip` from its beginning; 0 when the clip cannot be played.
  virtual Voice Start(const std::string& clip, bool loop, float volume, float pan, AudioBus bus) = 0;
  // Gain and pan glide to the new values, so changes never click.
  virtual void Set(Voice voice, float volume, float pan) = 0;
  virtual void Stop(Voice voice) = 0;
  // False once a clip played once has ended, or the voice was stopped.
  virtual bool Playing(Voice voice) const = 0;

  // The process's output; nullptr (no sound) until one is set.
  static AudioOutput* Current();
  static void SetCurrent(AudioOutput* output);
};

// The listener's volume, 0 to 1, over every sound the process makes: a scene that wants
// the game silent for a while (the first-lap tutorial) turns it down and back up, and
// the player's own volume option stays as it was. Paused (the pause menu), nothing is
// heard whatever the volume.
class AudioListener {
 public:
  static float Volume();
  static void SetVolume(float volume);
  static bool Paused();
  static void SetPaused(bool paused);
  // What the listener lets through: 0 while paused, else the volume.
  static float Heard();
};

class AudioSource : public Component {
 public:
  std::string clip;
  bool loop = false;
  AudioBus bus = AudioBus::Effects;
  float volume = 1;  // 0 to 1
  float pan = 0;     // -1 left to 1 right

  // From the clip's start, whether or not it was playing.
  void Play();
  void Stop();
  bool isPlaying() const;
  // Another sound over this one, at `volume` times the source's, left to finish by itself.
  void PlayOneShot(const std::string& oneShot, float volumeScale = 1);

 protected:
  void OnLateFrame() override;
  void OnDisable() override { Stop(); }

 private:
  bool playing_ = false;
  AudioOutput::Voice voice_ = 0;
  float sentVolume_ = -1, sentPan_ = 0;
};

}  // namespace engine
