/*
 * Converts both times to float seconds, lets the shared reward rules pick and price the newly won
 * trophies, and copies their answer into a Payout.
 */
#include "domain/trophy_rules.h"

#include "model/track_time.h"

namespace Redirar::Server::Domain {

float SecondsOf(std::int64_t ms) { return TrackTime::createFromMilliseconds(ms).seconds(); }

Payout PayoutFor(const Catalogue& catalogue, const Track& track, std::int64_t best_ms, std::int64_t race_ms) {
  // The lambda fixes the track's difficulty, so the rules ask for a reward by kind alone.
  const Redirar::Rules::RaceReward paid =
      Redirar::Rules::RewardForRace(track.trophyTimes, SecondsOf(best_ms), SecondsOf(race_ms),
                           [&](TrophyType t) { return catalogue.RewardFor(track.difficultyId, t); });
  Payout p;
  p.trophies = paid.trophies;
  p.coins = paid.coins;
  p.total_coins = static_cast<std::int64_t>(paid.totalCoins);
  for (std::size_t i = 0; i < p.counts.size(); ++i) p.counts[i] = paid.counts[i];
  return p;
}

}  // namespace Redirar::Server::Domain
