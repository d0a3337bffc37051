/*
 * Generates a lap by stepping fixed speed and turn-rate formulas through time and summing them
 * into heading, distance and position. Nothing is random, so equal arguments give equal laps.
 */
#include "saves/synthetic_lap.h"

#include <cmath>

namespace Kestrix::Saves {

CarDataCollection SyntheticLap(float seconds, float samplesPerSecond) {
  CarDataCollection lap;
  lap.startPosition = CarData{0.0f, {120.0f, 2.0f, -340.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  const float step = 1.0f / samplesPerSecond;
  // The fraction is cut off: 90 s at 50 per second gives 4500 samples, 1.01 s gives 50. The rate
  // must be above zero.
  const int count = static_cast<int>(seconds * samplesPerSecond);
  double x = lap.startPosition.position.x;
  double z = lap.startPosition.position.z;
  double heading = 0.0;
  double distance = 0.0;
  float clock = 0.0f;
  lap.list.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    const double t = i * static_cast<double>(step);
    // 20 to 85 m/s: straights and braking zones.
    const double speed = 52.0 + 33.0 * std::sin(t * 0.21) * std::cos(t * 0.05);
    // The time derivative of the speed above, so the two formulas must change together.
    const double acceleration = 33.0 * (0.21 * std::cos(t * 0.21) * std::cos(t * 0.05) - 0.05 * std::sin(t * 0.21) * std::sin(t * 0.05));
    const double turnRate = 0.35 * std::sin(t * 0.27) + 0.2 * std::sin(t * 0.61 + 1.0);
    // Turned before moving, so each step travels along its new heading.
    heading += turnRate * step;
    distance += speed * step;
    x += speed * std::sin(heading) * step;
    z += speed * std::cos(heading) * step;
    const double y = 2.0 + 4.0 * std::sin(distance / 400.0);
    // Braking at 5 m/s² adds 0.02 rad of pitch.
    const double pitch = -0.004 * acceleration + 0.01 * std::cos(distance / 400.0);
    const double roll = -0.002 * speed * turnRate;
    // Yaw about Y, then pitch about X, then roll about Z.
    const double cy = std::cos(heading / 2), sy = std::sin(heading / 2);
    const double cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
    const double cr = std::cos(roll / 2), sr = std::sin(roll / 2);
    CarData sample;
    // The first sample is stamped one step in, not zero; the start pose is held apart in
    // startPosition.
    clock += step;
    sample.raceTime = clock;
    sample.position = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    sample.rotation = {static_cast<float>(cy * sp * cr + sy * cp * sr), static_cast<float>(sy * cp * cr - cy * sp * sr),
                       static_cast<float>(cy * cp * sr - sy * sp * cr), static_cast<float>(cy * cp * cr + sy * sp * sr)};
    lap.AddData(sample);
  }
  return lap;
}

}  // namespace Kestrix::Saves
