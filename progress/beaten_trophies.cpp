/*
 * Compares the trophy of the previous best with this race's and collects those in between by
 * counting up the TrophyType values.
 */
#include "progress/beaten_trophies.h"

namespace Race {

BeatenTrophiesList BeatenTrophiesMatcher::matchByTime(TrackTime raceTime) const {
  const Trophy best = times.currentTrophy(bestTime);
  const Trophy now = times.currentTrophy(raceTime);
  const bool hadTrophy = best.type() != TrophyType::Empty;
  if (now.type() == TrophyType::Empty || now == best || (hadTrophy && !(bestTime.seconds() > raceTime.seconds())))
    return BeatenTrophiesList::CreateEmpty();
  std::vector<Trophy> beaten;
  // Starts one above the trophy held: from silver (1) to platinum (3) it collects 2 and 3.
  const int from = hadTrophy ? static_cast<int>(best.type()) + 1 : 0;
  for (int index = from; index <= static_cast<int>(now.type()); ++index)
    beaten.push_back(times.getTrophy(static_cast<TrophyType>(index)));
  return BeatenTrophiesList(std::move(beaten));
}

}  // namespace Race
