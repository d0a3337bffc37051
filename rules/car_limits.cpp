/*
 * Looks up what the car may do at a speed and carries the limits to and from their JSON file.
 * Reading checks the steps and tables before handing them out, and the look-ups lean on that: they
 * divide by speedStep and expect rows that start at speed 0. The margin is stored beside the
 * measured values and applied only on look-up, so writing a file and reading it back does not add
 * it twice.
 */
#include "rules/car_limits.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "rules/catalogue_file.h"

namespace Redirar::Rules {

// With a step of 2, speed 5 gives row 2.5, so the greater of rows 2 and 3 is taken and scaled by
// the margin. A speed exactly on a row also considers the next one. Negative speeds use row 0,
// speeds past the table its last row, and an empty table allows 0.
float CarLimits::At(const std::vector<float>& table, float speed) const {
  if (table.empty()) return 0;
  const float row = std::max(0.0f, speed) / speedStep;
  const std::size_t low = std::min(table.size() - 1, static_cast<std::size_t>(row));
  const std::size_t high = std::min(table.size() - 1, low + 1);
  return std::max(table[low], table[high]) * (1 + margin);
}

nlohmann::ordered_json CarLimitsJson(const CarLimits& l) {
  auto rounded = [](const std::vector<float>& t) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    // Rounding in double keeps the file readable: the float 0.08 would otherwise be written with
    // its full binary tail.
    for (float v : t) a.push_back(std::round(v * 1000.0) / 1000.0);
    return a;
  };
  auto round = [](float v) { return std::round(v * 1000.0) / 1000.0; };
  return {{"margin", round(l.margin)},        {"top_speed", round(l.topSpeed)},
          {"speed_step", round(l.speedStep)}, {"boost_seconds", round(l.boostSeconds)},
          {"forward", rounded(l.forward)},    {"boosted", rounded(l.boosted)},
          {"braking", rounded(l.braking)},    {"sideways", rounded(l.sideways)}};
}

CarLimits ReadCarLimits(const std::filesystem::path& file) {
  return ReadCatalogueFile(file, [](const nlohmann::json& j) {
    CarLimits l;
    l.margin = j.at("margin").get<float>();
    l.topSpeed = j.at("top_speed").get<float>();
    l.speedStep = j.at("speed_step").get<float>();
    l.boostSeconds = j.at("boost_seconds").get<float>();
    l.forward = j.at("forward").get<std::vector<float>>();
    l.boosted = j.at("boosted").get<std::vector<float>>();
    l.braking = j.at("braking").get<std::vector<float>>();
    l.sideways = j.at("sideways").get<std::vector<float>>();
    // A margin of exactly 1 is refused too. Here and below the conditions are negated as a whole
    // so that NaN would fail them.
    if (!(l.margin >= 0 && l.margin < 1)) throw std::invalid_argument("margin must be from 0 to 1");
    if (!(l.topSpeed > 0) || !(l.speedStep > 0) || !(l.boostSeconds >= 0)) throw std::invalid_argument("top_speed and speed_step must be positive, boost_seconds not negative");
    for (const auto* t : {&l.forward, &l.boosted, &l.braking, &l.sideways}) {
      if (t->empty() || t->size() != l.forward.size()) throw std::invalid_argument("the tables must be as long as each other");
      for (float v : *t)
        if (!(v > 0)) throw std::invalid_argument("every limit must be positive");
    }
    return l;
  });
}

std::filesystem::path CarLimitsFile(const std::filesystem::path& tracks_dir) { return tracks_dir / "car-limits.json"; }

}  // namespace Redirar::Rules
