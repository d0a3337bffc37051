/*
 * Turns numbers into text and steps a counter towards its target. PrepareAnimation sets both ends
 * and waits for Animate, while SetNumber starts at once; either way Animate works out the time per
 * unit, from which OnFrame finds how many units are due.
 */
#include "endrace/rolling_number.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "model/track_price.h"

// The inserted value is not searched again, so a "{0}" inside it stays as it is.
std::string FormatWith(const std::string& format, const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    if (format.compare(i, 3, "{0}") == 0) {
      out += value;
      i += 3;
    } else {
      out += format[i++];
    }
  }
  return out;
}

namespace {
// The sign is taken off first because the grouping is given an unsigned 32-bit number, which the
// size must fit.
std::string Grouped(std::int64_t n) {
  if (n == 0) return "0";
  const std::string digits = NumberFormat::Grouped(static_cast<std::uint32_t>(n < 0 ? -n : n));
  return n < 0 ? "-" + digits : digits;
}
}  // namespace

std::string RollingSeparatedNumber::Format(std::int64_t n) const { return FormatWith(format, Grouped(n)); }
std::string RollingFormattedNumber::Format(std::int64_t n) const { return FormatWith(format, std::to_string(n)); }
std::string RollingTrackRank::Format(std::int64_t n) const {
  return TrackRank(static_cast<std::uint32_t>(n < 0 ? 0 : n)).ToPlacement();
}

void RollingNumber::Show() {
  if (text) text->text = FormatNumber(rollingNumber);
}

void RollingNumber::SetImmediateNumber(std::int64_t n) {
  number = rollingNumber = n;
  animate = false;
  Show();
}

void RollingNumber::PrepareAnimation(std::int64_t from, std::int64_t to) {
  number = to;
  rollingNumber = from;
  animate = false;
  Show();
}

// Counts from the previous target, not from the number shown: called halfway from 0 to 100, it
// goes on from 100.
void RollingNumber::SetNumber(std::int64_t n, float seconds) {
  rollingNumber = number;
  number = n;
  Animate(seconds);
}

void RollingNumber::Animate(float seconds) {
  // Signed seconds per unit, negative when counting down. Equal ends divide by zero, and isfinite
  // turns the result away.
  tick = seconds / static_cast<float>(number - rollingNumber);
  passedTime = 0;
  if (seconds != 0 && std::isfinite(tick)) {
    animate = true;
  } else {
    rollingNumber = number;
    animate = false;
  }
  Show();
}

void RollingNumber::OnFrame() {
  if (!animate) return;
  passedTime += static_cast<float>(alwaysAnimate ? engine().time().unscaledDeltaTime : engine().time().deltaTime);
  if (passedTime < std::fabs(tick)) return;
  // The small addition keeps a quotient such as 9.99999 from being floored to 9 when ten units are
  // due.
  const auto steps = static_cast<std::int64_t>(std::floor(passedTime / std::fabs(tick) + 1e-4f));
  if (number > rollingNumber)
    rollingNumber = std::min(number, rollingNumber + steps);
  else
    rollingNumber = std::max(number, rollingNumber - steps);
  passedTime = 0;
  Show();
  if (rollingNumber == number) animate = false;
}

void SplashAddition::SetNumber(std::int64_t value, const std::string& format) {
  const std::string digits = NumberFormat::Grouped(static_cast<std::uint32_t>(value < 0 ? -value : value));
  if (number) number->text = FormatWith(format, value < 0 ? "-" + digits : digits);
  if (background) background->SetColor(value < 0 ? negative : positive);
  gameObject().SetActive(value != 0);
}
