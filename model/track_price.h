#pragma once
// Coin amounts and leaderboard placements as the game shows them: digits grouped by
// three with a no-break space (U+00A0) between the groups.
#include <cstdint>
#include <string>

namespace NumberFormat {
inline constexpr const char* kGroupSeparator = "\u00A0";
inline constexpr const char* kDecimalSeparator = ",";
// The "#,#" pattern: grouped digits, and no digit at all for 0.
std::string Grouped(std::uint32_t value);
}  // namespace NumberFormat

class TrackPrice {
 public:
  explicit TrackPrice(std::uint32_t price) : price(price) {}
  std::uint32_t value() const { return price; }
  // 1234 is "1 234"; 0 is the empty text.
  std::string ToString() const { return NumberFormat::Grouped(price); }
  operator std::string() const { return ToString(); }

  std::uint32_t price;
};

class TrackRank {
 public:
  explicit TrackRank(std::uint32_t rank) : rank(rank) {}
  static TrackRank CreateEmpty() { return TrackRank(0); }
  bool IsEmpty() const { return rank == 0; }
  std::uint32_t GetValue() const { return rank; }
  explicit operator std::uint32_t() const { return rank; }
  explicit operator std::int32_t() const { return static_cast<std::int32_t>(rank); }

  // "---" for no placement, else the grouped rank.
  std::string ToString() const;
  operator std::string() const { return ToString(); }
  // "1 234th", "21st", "111st" ("---" alone for no placement).
  std::string ToPlacement() const;
  // "th" for 11, 12 and 13 themselves, otherwise by the last digit.
  std::string GetSuffix() const;
  int CompareTo(const TrackRank& other) const { return rank < other.rank ? -1 : (rank > other.rank ? 1 : 0); }
  // Places gained; computed in 32 bits and kept unsigned, as the results screens expect.
  friend TrackRank operator-(const TrackRank& a, const TrackRank& b) { return TrackRank(a.rank - b.rank); }

  std::uint32_t rank;
};
