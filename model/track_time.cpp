#include "model/track_time.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <limits>

namespace {

// Rounds with the current (nearest, ties-to-even) mode and saturates instead of
// overflowing, so a garbage time can never become undefined behaviour.
std::int64_t RoundToInt64(float value) {
  if (std::isnan(value)) return 0;
  const float rounded = std::nearbyint(value);
  constexpr float kLimit = 9223372036854775808.0f;  // 2^63, exact in float
  if (rounded >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

// "00" style: at least two digits, more when needed, sign in front.
std::string TwoDigits(std::int64_t value) {
  return value < 0 ? fmt::format("-{:02d}", -value) : fmt::format("{:02d}", value);
}

// "00.000" style: two integer digits and three rounded decimals.
std::string SecondsPart(float value) {
  return std::signbit(value) && value != 0.0f ? fmt::format("-{:06.3f}", -value)
                                              : fmt::format("{:06.3f}", std::fabs(value));
}

}  // namespace

TrackTime TrackTime::createFromMilliseconds(std::int64_t milliseconds) {
  return TrackTime(static_cast<float>(milliseconds) / 1000.0f);
}

TrackTime TrackTime::createFromTimeSpan(std::chrono::duration<double> span) {
  return TrackTime(static_cast<float>(span.count()));
}

std::int64_t TrackTime::ToMilliseconds() const {
  const float scaled = seconds_ * 1000.0f;
  return RoundToInt64(scaled);
}

std::string TrackTime::ToString() const { return IsEmpty() ? EmptyFormat() : DefaultFormat(); }

std::string TrackTime::DefaultFormat() const {
  // Beyond the int range there is no meaningful clock text; clamp rather than overflow.
  const double minutesFloat = std::floor(seconds_ / 60.0f);
  std::int64_t minutes = std::isnan(minutesFloat)
                             ? 0
                             : static_cast<std::int64_t>(std::clamp(minutesFloat, -2147483648.0, 2147483647.0));
  const float rest = std::fmod(seconds_, 60.0f);
  std::string restText = SecondsPart(rest);
  // 59.9996 s would round to "60.000" inside the same minute; show the next minute instead.
  if (restText == "60.000") {
    ++minutes;
    restText = "00.000";
  }
  return TwoDigits(minutes) + ":" + restText;
}

int TrackTime::CompareTo(const TrackTime& other) const {
  const bool empty = IsEmpty();
  const bool otherEmpty = other.IsEmpty();
  if (empty && !otherEmpty) return 1;
  if (!empty && otherEmpty) return -1;
  // Total order for floats: NaN equals NaN and sorts below every number.
  const float a = seconds_;
  const float b = other.seconds_;
  if (a < b) return -1;
  if (a > b) return 1;
  if (a == b) return 0;
  if (std::isnan(a)) return std::isnan(b) ? 0 : -1;
  return 1;
}

std::size_t TrackTime::GetHashCode() const { return std::hash<float>{}(seconds_); }

std::string FormatTimeDifference(std::string_view sign, float differenceSeconds) {
  const float magnitude = std::fabs(differenceSeconds);
  const std::string number =
      magnitude < 60.0f ? fmt::format("{:.3f}", magnitude) : TrackTime(magnitude).DefaultFormat();
  return fmt::format("{} {}", sign, number);
}

std::int64_t DisplayedMilliseconds(float seconds) {
  // Exact in double (24 by 10 significant bits), so the one rounding is the text's own.
  const double milliseconds = std::nearbyint(static_cast<double>(seconds) * 1000.0);
  if (std::isnan(milliseconds)) return 0;
  return static_cast<std::int64_t>(std::clamp(milliseconds, -9.0e18, 9.0e18));
}

float DisplayedDifference(float seconds, float reference) {
  return static_cast<float>(DisplayedMilliseconds(seconds) - DisplayedMilliseconds(reference)) / 1000.0f;
}

std::string FormatReactionTime(float seconds) { return fmt::format("+ {:.3f} sec", seconds); }

std::string FormatCountdownDigit(float remainingSeconds) {
  // A time span keeps whole milliseconds; its seconds component is truncated toward zero.
  const double milliseconds = std::round(static_cast<double>(remainingSeconds) * 1000.0);
  const auto whole = std::isnan(milliseconds) ? 0 : static_cast<std::int64_t>(std::clamp(milliseconds, -1.0e15, 1.0e15));
  return fmt::format("{}", (whole / 1000) % 60 + 1);
}

namespace Penalty {

float PenaltyTime::getWholeSeconds() const { return std::ceil(seconds_); }

// The whole seconds as they are: narrowed to 16 bits, a penalty of 65 536 s would wrap to
// 0 and read as no penalty at all.
bool PenaltyTime::isEmpty() const { return getWholeSeconds() == 0.0f; }

std::string PenaltyTime::ToString() const {
  const float whole = getWholeSeconds();
  // A zero (also -0 from ceil(-0.4)) takes the positive section.
  if (whole < 0.0f) return fmt::format("- {:.0f} sec", -whole);
  return fmt::format("+ {:.0f} sec", whole == 0.0f ? 0.0f : whole);
}

Milliseconds Milliseconds::fromFloat(float seconds) {
  const float scaled = std::trunc(seconds * 1000.0f);
  if (std::isnan(scaled)) return zero();
  const float clamped = std::fmax(-2147483648.0f, std::fmin(2147483520.0f, scaled));
  return Milliseconds(static_cast<std::uint32_t>(static_cast<std::int32_t>(clamped)));
}

}  // namespace Penalty
