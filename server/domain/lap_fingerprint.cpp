/*
 * Reduces a lap to a fixed number of ground positions and turns these into stored text, look-up
 * keys and a same-or-not answer. FingerprintOf fills the line, Text and FromText carry it to and
 * from storage, and Keys and ProbeKeys name the grid cells it touches. A shared key only makes two
 * laps candidates; SameLap measures the distance and decides. Both key methods must keep the same
 * places, cell size and text format, or look-ups miss what was filed.
 */
#include "domain/lap_fingerprint.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace Redirar::Server::Domain {
namespace {

// The first place of each kind of key; the second is half a lap on.
constexpr std::array<std::size_t, 5> kKeyPlaces{2, 5, 8, 11, 14};

// The cell of a coordinate, and the neighbour on the side of the nearer edge.
std::array<long, 2> Cells(float c) {
  const float at = c / kCell;
  // Floor, not truncation, keeps cells equally wide across zero. For example 14 m lies at 2.33,
  // giving cell 2 and neighbour 1; -1 m lies at -0.17, giving cell -1 and neighbour 0.
  const auto cell = static_cast<long>(std::floor(at));
  return {cell, at - static_cast<float>(cell) < 0.5f ? cell - 1 : cell + 1};
}

std::array<float, 4> KeyCoordinates(const LapFingerprint& f, std::size_t first) {
  // `first` must stay below 16 for the second place to exist; the largest, 14, pairs with 30.
  const std::size_t second = first + kFingerprintPoints / 2;
  return {f.line[2 * first], f.line[2 * first + 1], f.line[2 * second], f.line[2 * second + 1]};
}

}  // namespace

std::vector<std::string> LapFingerprint::Keys() const {
  std::vector<std::string> keys;
  for (std::size_t first : kKeyPlaces) {
    const auto c = KeyCoordinates(*this, first);
    // The leading place number keeps keys of different kinds apart even when their cells are
    // equal.
    keys.push_back(fmt::format("{}:{}:{}:{}:{}", first, Cells(c[0])[0], Cells(c[1])[0], Cells(c[2])[0], Cells(c[3])[0]));
  }
  return keys;
}

std::vector<std::string> LapFingerprint::ProbeKeys() const {
  std::vector<std::string> keys;
  for (std::size_t first : kKeyPlaces) {
    const auto c = KeyCoordinates(*this, first);
    const auto a = Cells(c[0]), b = Cells(c[1]), d = Cells(c[2]), e = Cells(c[3]);
    // Two choices for each of four coordinates give 16 keys a place, 80 in all, the lap's own
    // filed keys among them.
    for (long x1 : a)
      for (long z1 : b)
        for (long x2 : d)
          for (long z2 : e) keys.push_back(fmt::format("{}:{}:{}:{}:{}", first, x1, z1, x2, z2));
  }
  return keys;
}

std::string LapFingerprint::Text() const {
  std::string out;
  for (float v : line) {
    if (!out.empty()) out += ',';
    // Rounding moves a coordinate by up to half a centimetre: -3.217 is stored as -322 and read
    // back as -3.22.
    out += std::to_string(std::lround(v * 100.0f));
  }
  return out;
}

std::optional<LapFingerprint> LapFingerprint::FromText(const std::string& text) {
  LapFingerprint f;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t i = 0; i < f.line.size(); ++i) {
    long cm = 0;
    auto [next, error] = std::from_chars(at, end, cm);
    if (error != std::errc()) return std::nullopt;
    f.line[i] = static_cast<float>(cm) / 100.0f;
    at = next;
    // A comma must follow each number but the last, so too few numbers fail here and too many fail
    // at the end check.
    if (i + 1 < f.line.size()) {
      if (at == end || *at != ',') return std::nullopt;
      ++at;
    }
  }
  if (at != end) return std::nullopt;
  return f;
}

LapFingerprint FingerprintOf(const CarDataCollection& lap) {
  LapFingerprint f;
  const auto& s = lap.list;
  for (std::size_t j = 0; j < kFingerprintPoints; ++j) {
    CarPosition p = lap.StartPosition().position;
    if (!s.empty()) {
      // Takes the middle of each of 32 equal shares. With 101 samples the first place is at
      // 1.5625, so it lies 56 % of the way from sample 1 to sample 2.
      const double u = (static_cast<double>(j) + 0.5) / kFingerprintPoints * static_cast<double>(s.size() - 1);
      const auto i = static_cast<std::size_t>(u);
      // With one sample both indexes are 0 and the lap stands still at that place.
      const std::size_t k = std::min(s.size() - 1, i + 1);
      const auto w = static_cast<float>(u - static_cast<double>(i));
      p = {s[i].position.x + (s[k].position.x - s[i].position.x) * w, 0,
           s[i].position.z + (s[k].position.z - s[i].position.z) * w};
    }
    f.line[2 * j] = p.x;
    f.line[2 * j + 1] = p.z;
  }
  return f;
}

bool SameLap(const LapFingerprint& a, const LapFingerprint& b) {
  double sum = 0;
  for (std::size_t j = 0; j < kFingerprintPoints; ++j)
    sum += std::hypot(a.line[2 * j] - b.line[2 * j], a.line[2 * j + 1] - b.line[2 * j + 1]);
  // The average decides, so one place 10 m off adds only 0.31 m and still passes if the others
  // coincide.
  return sum / kFingerprintPoints < kSameLap;
}

}  // namespace Redirar::Server::Domain
