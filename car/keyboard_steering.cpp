/*
 * Eases a remembered steering value towards the requested side by at most one step per call; the
 * usable lock scales only the result.
 */
#include "car/keyboard_steering.h"

#include <algorithm>
#include <cmath>

#include "options/steering_sensitivity.h"

namespace Race {

float KeyboardSteering::Step(float target, float usableLock, float multiplier, float dt) {
  // A NaN let through would stay in value_ until Reset.
  target = std::isfinite(target) ? std::clamp(target, -1.0f, 1.0f) : 0.0f;
  usableLock = std::isfinite(usableLock) ? std::clamp(usableLock, 0.0f, 1.0f) : 1.0f;
  multiplier = std::isfinite(multiplier) ? std::clamp(multiplier, SteeringSensitivity::min, SteeringSensitivity::max)
                                         : SteeringSensitivity::half;
  dt = std::max(0.0f, dt);
  // Turning the other way goes back through the centre first.
  const bool sameSide = value_ == 0 || (target > 0) == (value_ > 0);
  const float goal = sameSide ? target : 0.0f;
  const bool outwards = std::abs(goal) > std::abs(value_);
  // With a multiplier of 3, half at 2 and a 0.3 s ramp, the rate is 3 / 0.6 = 5 per second: full
  // lock in 0.2 s.
  const float rate = outwards ? multiplier / (SteeringSensitivity::half * std::max(settings_.rampTime, 1e-3f))
                              : 1.0f / std::max(settings_.returnTime, 1e-3f);
  const float step = rate * dt;
  if (std::abs(goal - value_) <= step)
    value_ = goal;
  else
    value_ += goal > value_ ? step : -step;
  return value_ * usableLock;
}

}  // namespace Race
