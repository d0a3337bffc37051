/*
 * Turns a previous best and a race time into the trophies newly won and their pay: PayoutFor
 * converts both times, BeatenTrophies compares the trophies they earn, and each one gained adds
 * its own reward row.
 */
#include "domain/trophy_rules.h"

namespace Redirar::Server::Domain {

float SecondsOf(std::int64_t ms) { return static_cast<float>(ms) / 1000.0f; }

TrophyType CurrentTrophy(const TrophyTimes& times, float s) {
  if (s <= 0 || s > times.bronze) return TrophyType::Empty;
  // Hardest first, so the first time reached is the best trophy.
  for (TrophyType t : {TrophyType::Platinum, TrophyType::Gold, TrophyType::Silver, TrophyType::Bronze})
    if (times.Of(t) >= s) return t;
  return TrophyType::Empty;
}

std::vector<TrophyType> BeatenTrophies(const TrophyTimes& times, float best, float race) {
  TrophyType had = CurrentTrophy(times, best);
  TrophyType now = CurrentTrophy(times, race);
  if (now == TrophyType::Empty || now == had || (had != TrophyType::Empty && !(best > race))) return {};
  std::vector<TrophyType> out;
  // Starts one above the trophy already held: at 60/50/45/40, a best of 52 (Bronze) and a race of
  // 44 (Gold) give Silver and Gold.
  int from = had == TrophyType::Empty ? 0 : static_cast<int>(had) + 1;
  for (int i = from; i <= static_cast<int>(now); ++i) out.push_back(static_cast<TrophyType>(i));
  return out;
}

Payout PayoutFor(const Catalogue& catalogue, const Track& track, std::int64_t best_ms, std::int64_t race_ms) {
  Payout p;
  for (TrophyType t : BeatenTrophies(track.trophyTimes, SecondsOf(best_ms), SecondsOf(race_ms))) {
    Reward r = catalogue.RewardFor(track.difficultyId, t);
    p.trophies.push_back(t);
    p.coins.push_back(r.currency);
    p.total_coins += r.currency;
    p.counts[static_cast<std::size_t>(t)] += r.trophies;
  }
  return p;
}

}  // namespace Redirar::Server::Domain
