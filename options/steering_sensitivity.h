#pragma once
// The sensitivity option (0 to 1) and the steering multiplier it stands for (1 to 3).
#include <algorithm>

namespace SteeringSensitivity {

inline constexpr float min = 1.0f;
inline constexpr float half = 2.0f;
inline constexpr float max = 3.0f;
inline constexpr float range() { return max - min; }

// Option value to multiplier.
inline float compute(float factor) { return min + range() * factor; }
// Multiplier back to option value, for converting values of older versions.
inline float migrate(float target) { return std::clamp((target - min) / range(), 0.0f, 1.0f); }

}  // namespace SteeringSensitivity
