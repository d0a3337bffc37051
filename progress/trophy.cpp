/*
 * Ranks a race time against a track's four trophy times. Both searches go through the index
 * operator, whose order from bronze to platinum matches the numbering of TrophyType, so an index
 * converts straight to a trophy. Index 4 is Empty and has time 0, which lets "no trophy" pass
 * through getTrophy without a special case.
 */
#include "progress/trophy.h"

#include <fmt/format.h>

#include <functional>

std::string TrophyName(TrophyType type) {
  switch (type) {
    case TrophyType::Bronze: return "Bronze";
    case TrophyType::Silver: return "Silver";
    case TrophyType::Gold: return "Gold";
    case TrophyType::Platinum: return "Platinum";
    case TrophyType::Empty: return "Empty";
  }
  // Reached only by a value outside the enumerators, which is shown as its number.
  return std::to_string(static_cast<std::int32_t>(type));
}

std::size_t Trophy::GetHashCode() const {
  return time_.GetHashCode() + 11 * std::hash<std::int32_t>{}(static_cast<std::int32_t>(type_)) + 847;
}

std::string Trophy::ToString() const { return fmt::format("[Trophy: type={}, time={}]", TrophyName(type_), time_.ToString()); }

std::string TrophyData::ToString() const { return fmt::format("{}: {}", TrophyName(type), coins); }

float TrackTrophyTimes::operator[](int index) const {
  switch (index) {
    case 0: return bronze;
    case 1: return silver;
    case 2: return gold;
    case 3: return platinum;
    default: return 0;
  }
}

Trophy TrackTrophyTimes::currentTrophy(TrackTime raceTime) const {
  const float s = raceTime.seconds();
  if (s <= 0 || s > bronze) return getTrophy(TrophyType::Empty);
  // Searching from the fastest down makes the first match the best trophy: 49.99 misses 40 and 45
  // and stops at silver's 50.
  for (int index = 3; index >= 0; --index)
    if ((*this)[index] >= s) return getTrophy(static_cast<TrophyType>(index));
  return getTrophy(TrophyType::Empty);
}

Trophy TrackTrophyTimes::nextTrophy(TrackTime raceTime) const {
  const float s = raceTime.seconds();
  int index = 0;
  for (; index < 4; ++index) {
    // Stops at the first limit still unbeaten, or at bronze when there is no time; if all four are
    // won, index ends at 4, Empty.
    if ((*this)[index] < s || s <= 0) break;
  }
  return getTrophy(static_cast<TrophyType>(index));
}

Trophy TrackTrophyTimes::getTrophy(TrophyType type) const {
  const auto index = static_cast<std::int32_t>(type);
  return Trophy::WithTimeInSeconds(type, (*this)[index]);
}
