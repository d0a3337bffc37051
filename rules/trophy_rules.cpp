/*
 * Turns race seconds into trophies by comparing them with a track's four times. BeatenTrophies
 * classifies the old best and the new race through CurrentTrophy, then lists the enum values
 * between the two results. The loops and casts rely on TrophyType's numbering, with Empty just
 * past Platinum.
 */
#include "rules/trophy_rules.h"

namespace Redirar::Rules {

std::string TrophyName(TrophyType type) {
  switch (type) {
    case TrophyType::Bronze: return "Bronze";
    case TrophyType::Silver: return "Silver";
    case TrophyType::Gold: return "Gold";
    case TrophyType::Platinum: return "Platinum";
    case TrophyType::Empty: return "Empty";
  }
  return std::to_string(static_cast<std::int32_t>(type));
}

float TrophyTimes::Of(TrophyType type) const {
  switch (type) {
    case TrophyType::Bronze: return bronze;
    case TrophyType::Silver: return silver;
    case TrophyType::Gold: return gold;
    case TrophyType::Platinum: return platinum;
    default: return 0;
  }
}

TrophyType CurrentTrophy(const TrophyTimes& times, float s) {
  if (s <= 0 || s > times.bronze) return TrophyType::Empty;
  // Fastest first, because a platinum time also meets the slower limits.
  for (TrophyType t : {TrophyType::Platinum, TrophyType::Gold, TrophyType::Silver, TrophyType::Bronze})
    if (times.Of(t) >= s) return t;
  return TrophyType::Empty;
}

TrophyType NextTrophy(const TrophyTimes& times, float s) {
  int index = 0;
  // An empty time stops at bronze; otherwise walk up past every trophy the time reaches.
  while (index < 4 && !(times.Of(static_cast<TrophyType>(index)) < s || s <= 0)) ++index;
  // With times 50, 40, 30, 20 and s = 35, the walk stops at index 2, Gold; index 4 is Empty.
  return static_cast<TrophyType>(index);
}

std::vector<TrophyType> BeatenTrophies(const TrophyTimes& times, float best, float race) {
  const TrophyType had = CurrentTrophy(times, best);
  const TrophyType now = CurrentTrophy(times, race);
  if (now == TrophyType::Empty || now == had || (had != TrophyType::Empty && !(best > race))) return {};
  std::vector<TrophyType> beaten;
  // Empty is 4, so adding 1 would skip every trophy; start at Bronze instead.
  const int from = had == TrophyType::Empty ? 0 : static_cast<int>(had) + 1;
  for (int i = from; i <= static_cast<int>(now); ++i) beaten.push_back(static_cast<TrophyType>(i));
  return beaten;
}

}  // namespace Redirar::Rules
