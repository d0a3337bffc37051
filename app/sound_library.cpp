/*
 * Synthesises sound clips from JSON descriptions instead of playing recordings. LoadSound reads
 * and parses a description, RenderSound picks the renderer for its kind, and the finished samples
 * are scaled to the requested peak. Music is built from short notes, each rendered once and then
 * mixed into a buffer that wraps round; blips and crowds are computed sample by sample. The
 * renderers report bad input by throwing, and LoadSound turns that into a warning and nullptr.
 * Their random generators have fixed seeds, so a description sounds the same each time it is
 * rendered.
 */
#include "app/sound_library.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

#include "engine/resources.h"

namespace app {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Equal temperament around A4: note 69 gives 440 Hz, and 12 semitones up, 81, gives 880 Hz.
double NoteFrequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// A sine by table: a menu piece is tens of millions of them, rendered while the menu opens.
// `phase` is in radians and grows without bound, as the oscillators keep it.
class SineTable {
 public:
  SineTable() {
    // The extra last entry closes the cycle, so interpolation can read entry i + 1 without
    // wrapping.
    for (std::size_t i = 0; i <= kSize; ++i) table_[i] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(i) / kSize));
  }
  double operator()(double phase) const {
    double cycles = phase * (1 / kTwoPi);
    cycles -= std::floor(cycles);
    const double at = cycles * kSize;
    // A tiny negative phase can round to exactly 1.0 cycles, which makes `at` 4096. The clamp then
    // gives i = 4095 and f = 1, which reads the last entry and stays inside the table.
    const std::size_t i = std::min(static_cast<std::size_t>(at), kSize - 1);
    const double f = at - static_cast<double>(i);
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }

 private:
  static constexpr std::size_t kSize = 4096;
  float table_[kSize + 1];
};

double Sin(double phase) {
  static const SineTable table;
  return table(phase);
}

// A buffer whose end runs into its start: a note past the end sounds at the beginning,
// so the loop has no seam.
struct LoopBuffer {
  std::vector<float>& samples;
  // The buffer must not be empty, or the wrapping loop would never end. The limits checked in
  // RenderMusic ensure this: even one beat at tempo 300 lasts 0.2 s.
  void Add(std::size_t at, float value) {
    while (at >= samples.size()) at -= samples.size();
    samples[at] += value;
  }
};

void Normalise(std::vector<float>& samples, float peak) {
  float loudest = 0;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  // A silent or empty buffer is left as it is, which avoids dividing by zero. Otherwise quiet
  // sounds are raised as well as loud ones lowered: a loudest sample of 2.5 with peak 0.5 gives a
  // scale of 0.2.
  if (loudest <= 0) return;
  const float scale = peak / loudest;
  for (float& s : samples) s *= scale;
}

// A note rendered on its own, from its first sample.
struct NoteBuffer {
  std::vector<float> samples;
  void Add(std::size_t at, float value) {
    if (at >= samples.size()) samples.resize(at + 1);
    samples[at] += value;
  }
};

// One note of `instrument` at `frequency` Hz starting at sample `start`.
template <class Out>
void Note(Out& out, const std::string& instrument, double frequency, std::size_t start, double stepSeconds,
          double barSeconds, float gain, int rate, std::minstd_rand& random) {
  // Oscillators add up their phase step by step, so a pitch that changes during the note stays
  // continuous. Noise comes from the caller's generator, so the order in which notes are rendered
  // affects how the drums sound.
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  const double dt = 1.0 / rate;
  auto span = [&](double seconds) { return static_cast<std::size_t>(seconds * rate); };
  if (instrument == "pad") {
    // A bar long with a soft swell in and a release into the next bar.
    const double length = barSeconds + 0.5;
    double p1 = 0, p2 = 0;
    for (std::size_t i = 0; i < span(length); ++i) {
      const double t = static_cast<double>(i) * dt;
      // The smallest of three ramps wins. With a 2 s bar the note lasts 2.5 s: it rises over 0.35
      // s, starts to fall at 1.9 s and is still at about 0.83 when the next bar begins. The two
      // oscillators, 0.3% above and below pitch, beat slowly against each other.
      const double env = std::min({1.0, t / 0.35, std::max(0.0, (length - t) / 0.6)});
      p1 += kTwoPi * frequency * 1.003 * dt;
      p2 += kTwoPi * frequency * 0.997 * dt;
      const double v = Sin(p1) + Sin(p2) + 0.3 * (Sin(2 * p1) + Sin(2 * p2)) + 0.1 * Sin(3 * p1);
      out.Add(start + i, static_cast<float>(v * env * gain));
    }
  } else if (instrument == "bass") {
    const double length = stepSeconds * 1.9;
    double p = 0;
    for (std::size_t i = 0; i < span(length); ++i) {
      const double t = static_cast<double>(i) * dt;
      // The last factor brings the note to zero over its final 10 ms, so cutting it off after 1.9
      // steps makes no click. The tanh below rounds off the peaks and adds overtones.
      const double env = std::min(1.0, t / 0.005) * std::exp(-t / 0.2) * std::min(1.0, (length - t) / 0.01);
      p += kTwoPi * frequency * dt;
      out.Add(start + i, static_cast<float>(std::tanh(1.6 * (Sin(p) + 0.45 * Sin(2 * p))) * env * gain));
    }
  } else if (instrument == "arp") {
    const double length = 0.4;
    double p = 0;
    for (std::size_t i = 0; i < span(length); ++i) {
      const double t = static_cast<double>(i) * dt;
      // There is no closing ramp: by 0.4 s the decay has already brought the level below 3%.
      const double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.11);
      p += kTwoPi * frequency * dt;
      out.Add(start + i, static_cast<float>((Sin(p) + 0.25 * Sin(2 * p) + 0.08 * Sin(4 * p)) * env * gain));
    }
  } else if (instrument == "kick") {
    double p = 0;
    for (std::size_t i = 0; i < span(0.32); ++i) {
      const double t = static_cast<double>(i) * dt;
      // The pitch drops from 120 Hz towards 45 Hz and is near 73 Hz after 35 ms.
      p += kTwoPi * (45 + 75 * std::exp(-t / 0.035)) * dt;
      out.Add(start + i, static_cast<float>(Sin(p) * std::exp(-t / 0.12) * gain));
    }
  } else if (instrument == "snare") {
    double p = 0;
    float low = 0;
    for (std::size_t i = 0; i < span(0.2); ++i) {
      const double t = static_cast<double>(i) * dt;
      p += kTwoPi * 190 * dt;
      low += (noise(random) - low) * 0.5f;
      const double v = 0.75 * low * std::exp(-t / 0.055) + 0.4 * Sin(p) * std::exp(-t / 0.035);
      out.Add(start + i, static_cast<float>(v * gain));
    }
  } else if (instrument == "hat") {
    float low = 0;
    for (std::size_t i = 0; i < span(0.06); ++i) {
      const double t = static_cast<double>(i) * dt;
      const float n = noise(random);
      // `low` follows the slow part of the noise; subtracting it leaves the bright part.
      low += (n - low) * 0.3f;
      out.Add(start + i, static_cast<float>((n - low) * std::exp(-t / 0.014) * gain));
    }
  } else {
    // Thrown only when a note is actually rendered, so a part whose pattern is all dots never gets
    // this far.
    throw std::runtime_error("unknown instrument \"" + instrument + "\"");
  }
}

std::vector<float> RenderMusic(const nlohmann::json& d, int rate) {
  const double tempo = d.at("tempo").get<double>();
  const int beatsPerBar = d.value("beatsPerBar", 4);
  const int bars = d.at("bars").get<int>();
  const auto chords = d.at("chords").get<std::vector<std::vector<int>>>();
  if (!(tempo >= 30 && tempo <= 300) || beatsPerBar < 1 || bars < 1 || bars > 256 || chords.empty())
    throw std::runtime_error("tempo, bars or chords out of range");
  // The root lookup chord[0] and the remainder by chord size further down both need at least one
  // tone.
  for (const auto& chord : chords)
    if (chord.empty()) throw std::runtime_error("an empty chord");
  // Tempo 120 with 4 beats gives 2 s a bar, so 8 bars at 44100 Hz take 705600 samples.
  const double barSeconds = 60.0 / tempo * beatsPerBar;
  std::vector<float> samples(static_cast<std::size_t>(barSeconds * bars * rate));
  LoopBuffer out{samples};
  std::minstd_rand random(7);
  // A piece repeats its notes: each distinct one is rendered once and laid down again.
  std::map<std::pair<std::string, double>, NoteBuffer> notes;
  auto play = [&](const std::string& instrument, double frequency, std::size_t at, double stepSeconds, float gain) {
    // The step length is in the key because it sets how long a bass note lasts. Gain is not: notes
    // are rendered at 1 and scaled as they are laid down, so parts of different loudness can share
    // them.
    NoteBuffer& note = notes[{instrument + "/" + std::to_string(stepSeconds), frequency}];
    if (note.samples.empty()) Note(note, instrument, frequency, 0, stepSeconds, barSeconds, 1.0f, rate, random);
    for (std::size_t i = 0; i < note.samples.size(); ++i) out.Add(at + i, note.samples[i] * gain);
  };
  for (const auto& part : d.at("parts")) {
    const std::string instrument = part.at("instrument").get<std::string>();
    const float gain = part.value("gain", 0.2f);
    // The end bar is excluded: [4, 8] plays bars 4 to 7, counted from 0. The loop below clamps the
    // range to the piece.
    const auto range = part.value("bars", std::vector<int>{0, bars});
    const std::string pattern = part.value("pattern", std::string("x"));
    const int octave = part.value("octave", 0);
    if (range.size() != 2 || pattern.empty()) throw std::runtime_error("a part's bars or pattern is malformed");
    // A pattern always fills one bar, so its length sets the step: 16 characters in a 2 s bar make
    // steps of 0.125 s.
    const double stepSeconds = barSeconds / static_cast<double>(pattern.size());
    for (int bar = std::max(0, range[0]); bar < std::min(bars, range[1]); ++bar) {
      const auto& chord = chords[static_cast<std::size_t>(bar) % chords.size()];
      // Worked out from the bar number rather than summed, so rounding does not build up over a
      // long piece.
      const std::size_t barStart = static_cast<std::size_t>(bar * barSeconds * rate);
      // A pad holds the whole chord for the bar; the characters of its pattern are not read.
      if (instrument == "pad") {
        for (int note : chord) play(instrument, NoteFrequency(note + 12 * octave), barStart, stepSeconds, gain);
        continue;
      }
      for (std::size_t step = 0; step < pattern.size(); ++step) {
        const char c = pattern[step];
        if (c == '.') continue;
        double midi = chord[0] + 12.0 * octave;
        if (instrument == "bass") midi -= 12;
        if (c >= '0' && c <= '9') {
          // Chord tones counted upwards, on into the next octave.
          const std::size_t k = static_cast<std::size_t>(c - '0');
          // With chord {60, 64, 67} and octave 0, '4' gives k = 4: tone 1, one octave up, so 64 +
          // 12 = 76.
          midi = chord[k % chord.size()] + 12.0 * (octave + static_cast<int>(k / chord.size()));
        }
        const std::size_t at = barStart + static_cast<std::size_t>(static_cast<double>(step) * stepSeconds * rate);
        play(instrument, NoteFrequency(midi), at, stepSeconds, gain);
      }
    }
  }
  return samples;
}

std::vector<float> RenderBlip(const nlohmann::json& d, int rate) {
  const double from = d.at("from").get<double>(), to = d.value("to", from);
  const double seconds = d.at("seconds").get<double>(), decay = d.value("decay", seconds / 3);
  const double noiseAmount = d.value("noise", 0.0);
  if (!(seconds > 0 && seconds <= 2) || !(from > 0) || !(to > 0) || !(decay > 0))
    throw std::runtime_error("a blip's pitch or length is out of range");
  std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
  std::minstd_rand random(11);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  double p = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The glide is even in musical intervals, not in hertz: from 400 to 800 Hz it passes about 566
    // Hz halfway. The ratio is why both pitches must be above zero.
    const double f = from * std::pow(to / from, t / seconds);
    p += kTwoPi * f / rate;
    const double env = std::min(1.0, t / 0.002) * std::exp(-t / decay) * std::min(1.0, (seconds - t) / 0.004);
    samples[i] = static_cast<float>((Sin(p) + noiseAmount * noise(random)) * env);
  }
  return samples;
}

std::vector<float> RenderCrowd(const nlohmann::json& d, int rate) {
  const double seconds = d.at("seconds").get<double>();
  const int swells = d.value("swells", 2);
  if (!(seconds >= 1 && seconds <= 30) || swells < 0 || swells > 20) throw std::runtime_error("a crowd's length is out of range");
  const std::size_t n = static_cast<std::size_t>(seconds * rate);
  // A little longer than the loop: its tail is laid over its start so the loop has no seam.
  const std::size_t fade = static_cast<std::size_t>(0.4 * rate);
  std::vector<float> raw(n + fade);
  std::minstd_rand random(23);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f), unit(0.0f, 1.0f);
  std::vector<double> swellAt, swellPhase;
  // Drawn from the same generator as the noise, so changing the number of swells also changes the
  // noise that follows.
  for (int i = 0; i < swells; ++i) swellAt.push_back(unit(random) * seconds);
  // Voices of a stand: noise in the band of speech, its loudness wandering on a few
  // slow waves that fit the loop a whole number of times.
  float lowA = 0, lowB = 0, lowC = 0;
  // Smoothing factors of one-pole low-pass filters, derived from the rate so that the cutoffs stay
  // put in hertz; 1600 Hz at 44100 gives about 0.2.
  const float a = 1 - std::exp(-kTwoPi * 1600 / rate), b = 1 - std::exp(-kTwoPi * 300 / rate);
  const float c = 1 - std::exp(-kTwoPi * 3200 / rate);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const float x = noise(random);
    lowA += (x - lowA) * a;
    lowB += (x - lowB) * b;
    lowC += (x - lowC) * c;
    // The difference of two low-passes keeps what lies between their cutoffs: mainly 300 to 1600
    // Hz, plus a quarter of the band up to 3200 Hz.
    const double band = (lowA - lowB) + 0.25 * (lowC - lowA);
    double level = 0.55 + 0.12 * Sin(kTwoPi * 3 * t / seconds) + 0.08 * Sin(kTwoPi * 7 * t / seconds + 1.3) +
                   0.05 * Sin(kTwoPi * 13 * t / seconds + 0.4);
    for (double at : swellAt) {
      // Distance is measured round the loop, so a swell near the end also lifts the start. In a 10
      // s loop, a swell at 9.5 s is 1 s away from t = 0.5, not 9 s.
      double dist = std::fmod(std::abs(t - at), seconds);
      dist = std::min(dist, seconds - dist);
      level += 0.45 * std::exp(-dist * dist / 0.5);
    }
    raw[i] = static_cast<float>(band * level);
  }
  std::vector<float> samples(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(n));
  for (std::size_t i = 0; i < fade && i < n; ++i) {
    // At i = 0 the weight is 0, so the first sample is raw[n], the direct successor of the loop's
    // last sample. The loop's own start takes over as the weight grows.
    const float w = static_cast<float>(i) / static_cast<float>(fade);
    samples[i] = samples[i] * w + raw[n + i] * (1 - w);
  }
  return samples;
}

}  // namespace

std::shared_ptr<const engine::AudioClip> RenderSound(const std::string& name, const nlohmann::json& d, int rate) {
  if (!d.is_object()) throw std::runtime_error("not a JSON object");
  if (rate < 8000 || rate > 192000) throw std::runtime_error("sample rate out of range");
  const std::string kind = d.at("kind").get<std::string>();
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->sampleRate = rate;
  if (kind == "music") clip->samples = RenderMusic(d, rate);
  else if (kind == "blip") clip->samples = RenderBlip(d, rate);
  else if (kind == "crowd") clip->samples = RenderCrowd(d, rate);
  else throw std::runtime_error("unknown kind \"" + kind + "\"");
  // Clamping the peak to at most 1 keeps the finished samples within -1 to 1, however many notes
  // were piled up.
  Normalise(clip->samples, std::clamp(d.value("peak", 0.5f), 0.0f, 1.0f));
  return clip;
}

std::shared_ptr<const engine::AudioClip> LoadSound(const std::string& name, int sampleRate) {
  // Names are content paths: nothing that climbs out of the sounds folder.
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return nullptr;
  const std::optional<std::string> text = engine::LoadResourceText("sounds/" + name + ".json");
  if (!text) {
    spdlog::warn("Sound \"{}\": no description in content/sounds", name);
    return nullptr;
  }
  try {
    // Parse errors, absent fields and values out of range all arrive as exceptions here, so one
    // bad description costs only its own sound.
    return RenderSound(name, nlohmann::json::parse(*text), sampleRate);
  } catch (const std::exception& e) {
    spdlog::warn("Sound \"{}\": {}", name, e.what());
    return nullptr;
  }
}

}  // namespace app
