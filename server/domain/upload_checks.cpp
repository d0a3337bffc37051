#include "domain/upload_checks.h"

#include "domain/lap_check.h"

#include <fmt/format.h>

#include <cmath>

#include "domain/car_check.h"
#include "saves/base64.h"
#include "saves/format_errors.h"
#include "saves/ghost_file.h"
#include "saves/save_file.h"

namespace Redirar::Server::Domain {
namespace {

// The game rounds seconds * 1000 in single precision, ties to even.
std::int64_t MillisecondsOf(float seconds) {
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(seconds * 1000.0f)));
}

// The split times a race sends are its clock at each crossing, rounded to the millisecond.
// The ghost places a crossing only to its 20 ms step, and from the car's centre, while the
// game's trigger fires on the car's nose wherever on the road it crosses: a windowed lap
// taken off the racing line was seen 24 ms apart. Three steps keep every driven lap and
// still refuse a split moved by a tenth.
constexpr std::int64_t kSplitSlackMs = 60;

std::optional<std::string> CheckSplits(const std::vector<std::int64_t>& splits, const std::vector<float>& crossings) {
  // The finish is the last crossing; the splits are the ones before it.
  if (splits.size() + 1 != crossings.size())
    return fmt::format("{} split times sent for a lap of {} splits", splits.size(), crossings.size() - 1);
  for (std::size_t i = 0; i < splits.size(); ++i) {
    const std::int64_t own = MillisecondsOf(crossings[i]);
    if (std::llabs(splits[i] - own) > kSplitSlackMs)
      return fmt::format("split {} is sent as {} ms but the ghost crosses it at {} ms", i + 1, splits[i], own);
  }
  return std::nullopt;
}

}  // namespace

UploadChecks::UploadChecks(const Catalogue& catalogue) : catalogue_(catalogue) {
  for (const Track& t : catalogue.tracks()) tracks_.emplace_back(static_cast<std::int32_t>(t.id), t.scene);
}

std::optional<std::string> UploadChecks::CheckGhost(const std::string& base64, std::int64_t time_ms,
                                                    const ::Redirar::Track& layout,
                                                    const std::vector<std::int64_t>& splits,
                                                    CarDataCollection* decoded) const {
  if (base64.size() > kMaxGhostText) return "ghost file too large";
  try {
    Kestrix::Saves::Bytes bytes = Kestrix::Saves::DecodeBase64(base64);
    auto file = Kestrix::Saves::GhostFileSerializer::Default().deserialize(bytes);
    const auto& samples = file.ghost.list;
    if (samples.empty()) return "ghost has no samples";
    if (samples.size() > static_cast<std::size_t>(kMaxGhostSamples)) return "ghost has too many samples";
    if (file.ghost.startPosition.raceTime != 0.0f) return "ghost does not start at race time 0";
    float previous = 0;
    for (const auto& s : samples) {
      if (!std::isfinite(s.raceTime) || s.raceTime < previous) return "ghost race times do not run forward";
      previous = s.raceTime;
    }
    // The delta encoding stores race times to the millisecond; allow that rounding.
    if (std::llabs(MillisecondsOf(samples.back().raceTime) - time_ms) > 1)
      return "ghost ends at " + std::to_string(MillisecondsOf(samples.back().raceTime)) + " ms, not at the uploaded time";
    std::vector<float> crossings;
    if (auto bad = CheckLap(layout, file.ghost, time_ms, &crossings)) return bad;
    if (auto bad = CheckSplits(splits, crossings)) return bad;
    const Rules::CarLimits* car = catalogue_.carLimits();
    if (!car) return std::string("the server has no car limits to check the lap against");
    if (auto bad = CheckAgainstCar(*car, file.ghost)) return bad;
    if (decoded) *decoded = std::move(file.ghost);
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

std::optional<std::string> UploadChecks::CheckSave(const std::string& base64) const {
  if (base64.empty()) return std::nullopt;
  if (base64.size() > kMaxSaveText) return "save file too large";
  try {
    std::vector<Kestrix::Saves::SaveTrack> tracks;
    // The serializer takes its list by move, so each call builds a fresh one and leaves tracks_
    // intact.
    for (const auto& [id, scene] : tracks_) tracks.push_back({id, scene});
    Kestrix::Saves::SaveFileSerializer::Default(std::move(tracks)).deserialize(Kestrix::Saves::DecodeBase64(base64));
    // Only whether the save decodes matters here; its contents are dropped.
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

}  // namespace Redirar::Server::Domain
