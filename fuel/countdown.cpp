/*
 * Counts a running timer down and words what is left; Start must come first, since Apply ignores a
 * stopped timer.
 */
#include "fuel/countdown.h"

#include <cmath>

namespace Kestrix {

bool Countdown::Apply(float timePassed) {
  if (!isRunning) return false;
  totalSeconds -= timePassed;
  if (totalSeconds > 0) return false;
  // Stop also clears the overshoot, so true comes once per Start.
  Stop();
  return true;
}

std::uint32_t Countdown::GetTotalSeconds() const {
  return totalSeconds > 0 ? static_cast<std::uint32_t>(std::ceil(totalSeconds)) : 0;
}

std::string Countdown::ToString() const {
  const std::uint32_t whole = totalSeconds > 0 ? static_cast<std::uint32_t>(totalSeconds) : 0;
  const auto h = static_cast<std::uint8_t>(whole / 3600);
  const std::uint32_t m = whole % 3600 / 60, s = whole % 60;
  const std::string H = std::to_string(h), M = std::to_string(m), S = std::to_string(s);
  // Seconds are dropped beside hours and minutes: 3725 s reads "1h 2min".
  if (h > 0) {
    if (m > 0) return H + "h " + M + "min";
    if (s > 0) return H + "h " + S + "sec";
    return H + "h";
  }
  if (m > 0) return s > 0 ? M + "min " + S + "sec" : M + "min";
  return S + "sec";
}

}  // namespace Kestrix
