#pragma once
// What the frame-rate measurements found, kept as JSON under "benchmarks" so each one
// runs once per installation: the launch measurement with the preset chosen from it,
// and the first race's.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "options/option_values.h"
#include "model/saveable.h"

struct Benchmarks : ISaveable {
  std::int32_t performance = 0;  // frames per second at first launch; 0 or less: not measured
  GraphicsPreset preset = GraphicsPreset::None;
  std::int32_t firstRace = 0;  // frames per second at the start of the first race; 0: not measured
  bool firstRaceFinished = false;

  bool IsPerformanceMeasured() const { return performance > 0; }
  bool IsPresetChoosen() const { return preset != GraphicsPreset::None; }
  bool IsFirstRaceMeasured() const { return firstRace > 0; }
  std::string GetObjectId() const override { return "benchmarks"; }
};

// "None", "Low", "Medium", "High" or "Ultra": the name analytics reports.
std::string PresetName(GraphicsPreset preset);

// The preset travels as its number; a key missing from the file keeps its initial value.
void to_json(nlohmann::json& json, const Benchmarks& b);
void from_json(const nlohmann::json& json, Benchmarks& b);
