#include "app/audio_device.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>

namespace app {

namespace {
void Pull(void* user, Uint8* stream, int bytes) {
  static_cast<SoundMixer*>(user)->Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

// Whether anything could play sound: a sound server's socket or a sound card's playback
// device. Without one, SDL's probing makes the sound library print a screenful of errors
// for a machine that simply has no sound (a server, a container, a CI runner).
bool AnyAudioOutput() {
  namespace fs = std::filesystem;
  std::error_code ignored;
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    for (const char* socket : {"pulse/native", "pipewire-0"})
      if (fs::exists(fs::path(runtime) / socket, ignored)) return true;
  for (fs::directory_iterator it("/dev/snd", ignored), end; !ignored && it != end; it.increment(ignored))
    if (it->path().filename().string().starts_with("pcmC") && it->path().filename().string().ends_with("p")) return true;
  return false;
}
}  // namespace

AudioDevice::AudioDevice(SoundMixer& mixer) : mixer_(mixer) {
  if (!AnyAudioOutput()) {
    spdlog::info("No audio device: sound off");
    return;
  }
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
  SDL_PauseAudioDevice(device_, 0);
}

AudioDevice::~AudioDevice() {
  // Closing ends the callbacks, so the mixer must live at least until here.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

}  // namespace app
