// Fingerprints that find a copied lap among every lap on a board without reading them.
//
// A lap's fingerprint is its line: where the car is at 32 evenly spread moments of the
// lap, counted as shares of the lap's samples, so a copy slowed down or sped up lines up
// with its original. Two laps are the same lap when those places lie on average within
// kSameLap of each other: two players never drive that close, and the game's own
// autopilot, driving a lap again at the same skill, does (within 0.31 m on every shipped
// track, where a skill 0.02 apart already strays 0.58 m).
//
// A lap is filed under five keys, each the cells, kCell metres square, of two of its
// places half a lap apart, no place used twice. A place within half a cell of another
// lies in the same cell or the next one towards the nearer edge, so a look-up asks for
// 16 keys of each kind, each a handful of rows, however many laps the board holds. A
// copy kept out of all five by moving a place of each by half a cell would stray more
// than kSameLap on average, so it is no longer the same lap.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/car_data.h"

namespace Redirar::Server::Domain {

inline constexpr std::size_t kFingerprintPoints = 32;
inline constexpr float kSameLap = 0.45f;  // metres, on average
inline constexpr float kCell = 6.0f;      // metres

struct LapFingerprint {
  std::array<float, 2 * kFingerprintPoints> line{};  // x, z of each place

  // The keys this lap is filed under, and the keys a look-up for it must read.
  std::vector<std::string> Keys() const;
  std::vector<std::string> ProbeKeys() const;
  // As stored: the places in centimetres, comma-separated; nullopt for text that is not one.
  std::string Text() const;
  static std::optional<LapFingerprint> FromText(const std::string& text);
};

// A lap with no samples has the start's place throughout.
LapFingerprint FingerprintOf(const CarDataCollection& lap);
bool SameLap(const LapFingerprint& a, const LapFingerprint& b);

}  // namespace Redirar::Server::Domain
