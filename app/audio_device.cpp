/*
 * Opens an SDL audio device that pulls stereo float samples from the mixer; if the audio subsystem
 * or the device cannot be started, the id stays 0 and the game runs on without sound.
 */
#include "app/audio_device.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

namespace app {

namespace {
void Pull(void* user, Uint8* stream, int bytes) {
  // A stereo frame is two floats, 8 bytes, so 8192 bytes ask for 1024 frames.
  static_cast<SoundMixer*>(user)->Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

AudioDevice::AudioDevice(SoundMixer& mixer) : mixer_(mixer) {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    spdlog::warn("No sound: {}", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = mixer.SampleRate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Pull;
  want.userdata = &mixer_;
  // Only the exact format: SDL converts to whatever the card takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    spdlog::warn("No sound: {}", SDL_GetError());
    return;
  }
  // SDL opens devices paused; without this the callback would never run.
  SDL_PauseAudioDevice(device_, 0);
}

AudioDevice::~AudioDevice() {
  // Closing ends the callbacks, so the mixer must live at least until here.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

}  // namespace app
