#include "app/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

SoundMixer::SoundMixer(int sampleRate) : sampleRate_(std::max(8000, sampleRate)) {}

void SoundMixer::SetEngine(float rpm, float load) {
  std::lock_guard lock(mutex_);
  rpm_ = std::isfinite(rpm) ? std::clamp(rpm, 0.0f, 30000.0f) : 0;
  load_ = std::isfinite(load) ? std::clamp(load, 0.0f, 1.0f) : 0;
  engineOn_ = true;
}

void SoundMixer::StopEngine() {
  std::lock_guard lock(mutex_);
  engineOn_ = false;
}

void SoundMixer::SetTyreSlip(float amount) {
  std::lock_guard lock(mutex_);
  slip_ = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0;
}

void SoundMixer::Hit(float strength) {
  if (!(strength > 0)) return;
  std::lock_guard lock(mutex_);
  // A crash of many contacts in one frame is one sound, not a pile of them.
  if (voices_.size() >= 16) return;
  voices_.push_back({Tone::Kind::Hit, 70, 0.35f, 0, std::min(strength, 1.0f), 0});
}

void SoundMixer::Beep(float frequency, float seconds) {
  if (!(frequency > 0) || !(seconds > 0)) return;
  std::lock_guard lock(mutex_);
  if (voices_.size() >= 16) return;
  voices_.push_back({Tone::Kind::Beep, frequency, seconds, 0, 0.35f, 0});
}

void SoundMixer::SetVolume(float volume) {
  std::lock_guard lock(mutex_);
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0;
}

SoundMixer::Voice SoundMixer::Start(const std::string& name, bool loop, float volume, float pan, engine::AudioBus bus) {
  // Rendering a clip takes a while: done here, on the game thread, outside the lock.
  auto cached = clipCache_.find(name);
  if (cached == clipCache_.end()) cached = clipCache_.emplace(name, clips_ ? clips_(name, sampleRate_) : nullptr).first;
  const auto& clip = cached->second;
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
  std::lock_guard lock(mutex_);
  // Sounds nobody could tell apart in a pile: the oldest short one gives way, never the
  // music or a crowd.
  if (clipVoices_.size() >= 32) {
    const auto oldest = std::find_if(clipVoices_.begin(), clipVoices_.end(), [](const ClipVoice& c) { return !c.loop; });
    if (oldest == clipVoices_.end()) return 0;
    clipVoices_.erase(oldest);
  }
  ClipVoice v;
  v.id = nextVoice_++;
  v.clip = clip;
  v.step = static_cast<double>(clip->sampleRate) / sampleRate_;
  v.loop = loop;
  v.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0;
  v.pan = v.playPan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0;
  v.bus = bus;
  clipVoices_.push_back(std::move(v));
  return clipVoices_.back().id;
}

void SoundMixer::Set(Voice voice, float volume, float pan) {
  std::lock_guard lock(mutex_);
  for (ClipVoice& v : clipVoices_)
    if (v.id == voice) {
      v.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0;
      v.pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0;
    }
}

void SoundMixer::Stop(Voice voice) {
  std::lock_guard lock(mutex_);
  for (ClipVoice& v : clipVoices_)
    if (v.id == voice) v.stopping = true;
}

bool SoundMixer::Playing(Voice voice) const {
  std::lock_guard lock(mutex_);
  for (const ClipVoice& v : clipVoices_)
    if (v.id == voice) return !v.stopping && !v.done;
  return false;
}

void SoundMixer::Render(float* out, int frames) {
  std::lock_guard lock(mutex_);
  const float dt = 1.0f / static_cast<float>(sampleRate_);
  // About 5 ms to reach a new value: fast enough to follow a gear change, slow enough not to click.
  const float glide = 1.0f - std::exp(-dt / 0.005f);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (int i = 0; i < frames; ++i) {
    playRpm_ += (rpm_ - playRpm_) * glide;
    playLoad_ += (load_ - playLoad_) * glide;
    playSlip_ += (slip_ - playSlip_) * glide;
    playVolume_ += (volume_ - playVolume_) * glide;
    engineGain_ += ((engineOn_ ? 1.0f : 0.0f) - engineGain_) * glide;
    // Settle exactly, so a volume of 0 is true silence rather than a fading trace.
    if (std::abs(volume_ - playVolume_) < 1e-4f) playVolume_ = volume_;
    float s = 0;
    if (engineGain_ > 1e-4f) {
      phase_ += kTwoPi * SoundMixer::EngineFrequency(playRpm_) * dt;
      if (phase_ > kTwoPi) phase_ -= kTwoPi;
      const float p = static_cast<float>(phase_);
      // More load, more of the upper harmonics: the engine sounds harder on the throttle.
      const float bright = 0.25f + 0.5f * playLoad_;
      float tone = std::sin(p) + 0.55f * std::sin(2 * p) + bright * 0.6f * std::sin(3 * p) +
                   bright * 0.35f * std::sin(4 * p) + bright * 0.2f * std::sin(6 * p);
      tone = std::tanh(tone * 0.8f);
      s += tone * engineGain_ * (0.22f + 0.2f * playLoad_);
    }
    if (playSlip_ > 1e-3f) {
      // Tyre squeal: band-limited noise.
      noiseLow_ += (noise(random_) - noiseLow_) * 0.35f;
      s += noiseLow_ * playSlip_ * 0.25f;
    }
    for (Tone& v : voices_) {
      const float t = v.age;
      float value = 0;
      if (v.kind == Tone::Kind::Hit) {
        // A low thump under a short burst of noise, both dying fast.
        const float decay = std::exp(-t * 14.0f);
        v.phase += static_cast<float>(kTwoPi) * v.frequency * (1.0f - 0.5f * t) * dt;
        value = (0.8f * std::sin(v.phase) + 0.5f * noise(random_) * std::exp(-t * 40.0f)) * decay;
      } else {
        v.phase += static_cast<float>(kTwoPi) * v.frequency * dt;
        const float edge = std::min({1.0f, t / 0.005f, (v.length - t) / 0.01f});
        value = (std::sin(v.phase) > 0 ? 1.0f : -1.0f) * 0.5f * std::max(edge, 0.0f);
      }
      s += value * v.gain;
      v.age += dt;
    }
    float left = s * playVolume_, right = left;
    for (ClipVoice& v : clipVoices_) {
      if (v.done) continue;
      v.playVolume += ((v.stopping ? 0.0f : v.volume) - v.playVolume) * glide;
      v.playPan += (v.pan - v.playPan) * glide;
      if (v.stopping && v.playVolume < 1e-4f) {
        v.done = true;
        continue;
      }
      const std::vector<float>& samples = v.clip->samples;
      const std::size_t at = static_cast<std::size_t>(v.position);
      const float frac = static_cast<float>(v.position - static_cast<double>(at));
      const float next = at + 1 < samples.size() ? samples[at + 1] : (v.loop ? samples[0] : 0.0f);
      float value = (samples[at] + (next - samples[at]) * frac) * v.playVolume;
      if (v.bus == engine::AudioBus::Effects) value *= playVolume_;
      // Equal power across the field; the middle keeps the clip's own level.
      const float angle = (v.playPan + 1) * 0.785398163f;
      left += value * std::cos(angle) * 1.41421356f;
      right += value * std::sin(angle) * 1.41421356f;
      v.position += v.step;
      if (v.position >= static_cast<double>(samples.size())) {
        if (v.loop) v.position -= static_cast<double>(samples.size());
        else v.done = true;
      }
    }
    out[2 * i] = std::clamp(left, -1.0f, 1.0f);
    out[2 * i + 1] = std::clamp(right, -1.0f, 1.0f);
  }
  std::erase_if(voices_, [](const Tone& v) { return v.age >= v.length; });
  std::erase_if(clipVoices_, [](const ClipVoice& v) { return v.done; });
}

}  // namespace app
