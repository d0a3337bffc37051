/*
 * Passes what sources play to the process's current output, scaled by a listener volume and pause
 * shared by all sources. Play starts a voice and remembers the volume and pan it sent; OnLateFrame
 * compares these with the present values and sends only changes. With no output set, a source
 * still tracks whether it is playing.
 */
#include "engine/audio_source.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
AudioOutput* current = nullptr;
float listenerVolume = 1;
bool listenerPaused = false;

// std::clamp would let NaN through, so anything not finite becomes lo: a NaN or infinite volume is
// silent.
float Clamped(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }
// What a source's volume comes to at the listener.
float Heard(float volume) { return Clamped(volume, 0, 1) * AudioListener::Heard(); }
}  // namespace

float AudioListener::Volume() { return listenerVolume; }
void AudioListener::SetVolume(float volume) { listenerVolume = Clamped(volume, 0, 1); }
bool AudioListener::Paused() { return listenerPaused; }
void AudioListener::SetPaused(bool paused) { listenerPaused = paused; }
float AudioListener::Heard() { return listenerPaused ? 0.0f : listenerVolume; }

AudioOutput* AudioOutput::Current() { return current; }
void AudioOutput::SetCurrent(AudioOutput* output) { current = output; }

void AudioSource::Play() {
  Stop();
  playing_ = !clip.empty();
  if (!playing_) return;
  if (AudioOutput* out = AudioOutput::Current()) {
    sentVolume_ = Heard(volume);
    sentPan_ = Clamped(pan, -1, 1);
    voice_ = out->Start(clip, loop, sentVolume_, sentPan_, bus);
  }
}

void AudioSource::Stop() {
  if (voice_ != 0)
    if (AudioOutput* out = AudioOutput::Current()) out->Stop(voice_);
  voice_ = 0;
  playing_ = false;
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  // Without an output a clip played once counts as playing until stopped: nothing tells
  // when it would have ended.
  AudioOutput* out = AudioOutput::Current();
  return !out || voice_ == 0 || out->Playing(voice_);
}

void AudioSource::PlayOneShot(const std::string& oneShot, float volumeScale) {
  // The voice is not kept, so neither Stop nor later volume changes reach this sound.
  if (AudioOutput* out = AudioOutput::Current())
    out->Start(oneShot, false, Heard(volume * volumeScale), Clamped(pan, -1, 1), bus);
}

void AudioSource::OnLateFrame() {
  if (voice_ == 0) return;
  AudioOutput* out = AudioOutput::Current();
  if (!out) return;
  const float v = Heard(volume), p = Clamped(pan, -1, 1);
  // Heard includes the listener, so pausing alone changes v to 0 and is sent on.
  if (v != sentVolume_ || p != sentPan_) {
    out->Set(voice_, v, p);
    sentVolume_ = v;
    sentPan_ = p;
  }
}

}  // namespace engine
