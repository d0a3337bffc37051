#include "economy/currency.h"

#include <cstdio>

#include "model/track_price.h"

namespace Player {

namespace {

// The shortest form of a float with at most `decimals` digits after the separator, cut
// rather than rounded, and no separator for a whole number.
std::string Cut(float amount, int decimals) {
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // The nudge keeps a value such as 1.23 (a float holds 1.2299999) at 1.23; the amounts
  // come already cut to these digits, so it never lifts one to the next.
  const auto scaled = static_cast<std::uint64_t>(static_cast<double>(amount) * static_cast<double>(scale) + 1e-3);
  std::string text = std::to_string(scaled / scale);
  std::uint64_t fraction = scaled % scale;
  if (fraction == 0) return text;
  std::string digits = std::to_string(fraction);
  digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return text + NumberFormat::kDecimalSeparator + digits;
}

}  // namespace

std::string Currency::ToString() const {
  const std::uint64_t v = value;
  if (v > 99'000'000) return "99+ M";
  if (v > 9'999'999) return Cut(static_cast<float>(v / 1'000'000 * 1'000'000) / 1'000'000.0f, 0) + " M";
  if (v > 999'999) return Cut(static_cast<float>(v / 10'000 * 10'000) / 1'000'000.0f, 2) + " M";
  if (v > 100'000) return Cut(static_cast<float>(v / 1000 * 1000) / 1000.0f, 0) + " k";
  if (v < start) return v == 0 ? "0" : NumberFormat::Grouped(static_cast<std::uint32_t>(v));
  return Cut(static_cast<float>(v / 100 * 100) / 1000.0f, 1) + " k";
}

}  // namespace Player
