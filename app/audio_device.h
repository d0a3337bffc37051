#pragma once
// The sound card, through SDL's audio: it pulls the mixer's samples on SDL's audio
// thread. A machine without sound (or SDL's dummy driver) still gets a device; one that
// cannot open any leaves the game silent, with the reason logged.
#include "app/sound_mixer.h"

namespace app {

class AudioDevice {
 public:
  explicit AudioDevice(SoundMixer& mixer);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool Open() const { return device_ != 0; }

 private:
  SoundMixer& mixer_;
  unsigned device_ = 0;
};

}  // namespace app
