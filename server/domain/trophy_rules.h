// Which trophies a finished race newly wins and what they pay. The client
// computes the same thing for its display; the server's answer is the one that
// is paid. Times are compared as the game compares them: seconds as 32-bit
// floats, converted from the uploaded whole milliseconds.
#pragma once

#include <vector>

#include "domain/catalogue.h"

namespace Redirar::Server::Domain {

float SecondsOf(std::int64_t ms);

// The trophy that a time earns; Empty for no time (<= 0) or one slower than bronze.
TrophyType CurrentTrophy(const TrophyTimes& times, float seconds);

// The trophies that race_seconds newly beats given the previous best (0: none),
// in ascending order Bronze -> Platinum.
std::vector<TrophyType> BeatenTrophies(const TrophyTimes& times, float best_seconds, float race_seconds);

struct Payout {
  std::vector<TrophyType> trophies;
  std::vector<std::uint32_t> coins;  // per trophy, same order
  std::int64_t total_coins = 0;
  std::array<std::int64_t, 4> counts{};  // trophies added per kind
};

Payout PayoutFor(const Catalogue& catalogue, const Track& track, std::int64_t best_ms, std::int64_t race_ms);

}  // namespace Redirar::Server::Domain
