#pragma once
// Which trophy a race time earns, which one comes next, and which trophies a new time
// newly beats. The game shows these and the server pays them, so both call these
// functions with the same 32-bit seconds; nothing here knows the engine or a store.
//
// A track's four times run bronze >= silver >= gold >= platinum > 0; a faster trophy
// has the smaller time, and a time equal to a trophy time earns that trophy.
#include <cstdint>
#include <string>
#include <vector>

namespace Redirar::Rules {

// Numbered from the slowest trophy to the fastest; Empty is no trophy.
enum class TrophyType : std::int32_t { Bronze = 0, Silver = 1, Gold = 2, Platinum = 3, Empty = 4 };

// "Bronze" ... "Platinum", "Empty"; any other value as its number.
std::string TrophyName(TrophyType type);

struct TrophyTimes {
  float bronze = 0;  // seconds
  float silver = 0;
  float gold = 0;
  float platinum = 0;

  // The time of that trophy; 0 for Empty or any value outside Bronze ... Platinum.
  float Of(TrophyType type) const;
};

// Empty for no time (0 or less) or one slower than bronze.
TrophyType CurrentTrophy(const TrophyTimes& times, float seconds);
// The next trophy still to reach: Bronze for no time, Empty once platinum is won.
TrophyType NextTrophy(const TrophyTimes& times, float seconds);
// The trophies `raceSeconds` newly beats after a best of `bestSeconds` (0: none yet),
// bronze first. Only a strictly faster time that reaches a further trophy beats any;
// a best slower than bronze counts as no trophy yet.
std::vector<TrophyType> BeatenTrophies(const TrophyTimes& times, float bestSeconds, float raceSeconds);

}  // namespace Redirar::Rules
