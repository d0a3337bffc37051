/*
 * Hands both times to the trophy rule in seconds and turns each type it returns into the track's
 * trophy.
 */
#include "progress/beaten_trophies.h"

namespace Race {

BeatenTrophiesList BeatenTrophiesMatcher::matchByTime(TrackTime raceTime) const {
  std::vector<Trophy> beaten;
  for (TrophyType type : Redirar::Rules::BeatenTrophies(times, bestTime.seconds(), raceTime.seconds()))
    beaten.push_back(times.getTrophy(type));
  return BeatenTrophiesList(std::move(beaten));
}

}  // namespace Race
