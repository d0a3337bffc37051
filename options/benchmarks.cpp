/*
 * Names the graphics presets and converts the stored measurements to and from JSON.
 */
#include "options/benchmarks.h"

std::string PresetName(GraphicsPreset preset) {
  switch (preset) {
    case GraphicsPreset::Low: return "Low";
    case GraphicsPreset::Medium: return "Medium";
    case GraphicsPreset::High: return "High";
    case GraphicsPreset::Ultra: return "Ultra";
    // Leaves the switch, so None and a number outside the enum both end in the return below.
    case GraphicsPreset::None: break;
  }
  return "None";
}

void to_json(nlohmann::json& json, const Benchmarks& b) {
  json = {{"performance", b.performance},
          {"preset", static_cast<std::int32_t>(b.preset)},
          {"firstRace", b.firstRace},
          {"firstRaceFinished", b.firstRaceFinished}};
}

void from_json(const nlohmann::json& json, Benchmarks& b) {
  b.performance = json.value("performance", 0);
  const std::int32_t preset = json.value("preset", 0);
  // The number is checked before the cast, so a file holding -1 or a value above Ultra's loads as
  // None.
  b.preset = preset >= 0 && preset <= static_cast<std::int32_t>(GraphicsPreset::Ultra) ? static_cast<GraphicsPreset>(preset)
                                                                                       : GraphicsPreset::None;
  b.firstRace = json.value("firstRace", 0);
  b.firstRaceFinished = json.value("firstRaceFinished", false);
}
