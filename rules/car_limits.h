#pragma once
// What the game's one car can do, as `redirar-tool car limits` measures it by driving the
// car model flat out, braking it hard and taking its tyres' grip with the downforce of
// each speed. The server refuses a lap that asks more of the car than this, so the file
// (content/tracks/car-limits.json) is written from the car, never by hand.
//
// Each table holds one value per `speedStep` of speed from 0 up, in m/s². The margin is
// part of the file: the measured values are kept as measured and every look-up scales
// them by (1 + margin), so a reader of the file sees both what the car did and what the
// check allows.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

namespace Redirar::Rules {

struct CarLimits {
  float margin = 0.08f;
  float topSpeed = 0;   // m/s
  float speedStep = 2;  // m/s between two rows of the tables
  float boostSeconds = 0;  // how long a race's boost lasts
  std::vector<float> forward;   // greatest forward acceleration without the boost
  std::vector<float> boosted;   // the same with the boost held
  std::vector<float> braking;   // greatest deceleration, brakes and drag together
  std::vector<float> sideways;  // greatest sideways acceleration, downforce counted

  // The allowed values at `speed`, margin included; between rows the greater of the two.
  float TopSpeed() const { return topSpeed * (1 + margin); }
  float ForwardAt(float speed) const { return At(forward, speed); }
  float BoostedAt(float speed) const { return At(boosted, speed); }
  float BrakingAt(float speed) const { return At(braking, speed); }
  float SidewaysAt(float speed) const { return At(sideways, speed); }

 private:
  float At(const std::vector<float>& table, float speed) const;
};

nlohmann::ordered_json CarLimitsJson(const CarLimits& limits);
// Throws CatalogueError naming the file when it is missing or a table is empty, not
// positive or not as long as the others.
CarLimits ReadCarLimits(const std::filesystem::path& file);
std::filesystem::path CarLimitsFile(const std::filesystem::path& tracks_dir);

}  // namespace Redirar::Rules
