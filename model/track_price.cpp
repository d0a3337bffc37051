/*
 * Turns coin amounts and ranks into display text, with the ordinal suffix and the dashes for rank
 * 0 added on top of the shared grouping.
 */
#include "model/track_price.h"

std::string NumberFormat::Grouped(std::uint32_t value) {
  if (value == 0) return "";
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits still to come are a multiple of three: for 1234 only at
    // i = 1.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += kGroupSeparator;
    text += digits[i];
  }
  return text;
}

std::string TrackRank::ToString() const {
  // The grouping already uses the no-break space, so no ordinary space is left to replace.
  return rank == 0 ? "---" : NumberFormat::Grouped(rank);
}

std::string TrackRank::ToPlacement() const { return rank == 0 ? ToString() : ToString() + GetSuffix(); }

std::string TrackRank::GetSuffix() const {
  if (rank == 11 || rank == 12 || rank == 13) return "th";
  switch (rank % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}
