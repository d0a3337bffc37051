// Which trophies a finished race newly wins and what they pay: the rules of rules/,
// which the client applies for its display; the server's answer is the one that is
// paid. Times are compared as the game compares them: seconds as 32-bit floats,
// converted from the uploaded whole milliseconds as the game converts them.
#pragma once

#include <vector>

#include "domain/catalogue.h"

namespace Redirar::Server::Domain {

float SecondsOf(std::int64_t ms);

using Redirar::Rules::BeatenTrophies;
using Redirar::Rules::CurrentTrophy;

struct Payout {
  std::vector<TrophyType> trophies;
  std::vector<std::uint32_t> coins;  // per trophy, same order
  std::int64_t total_coins = 0;
  std::array<std::int64_t, 4> counts{};  // trophies added per kind
};

// Throws Redirar::Rules::UnmappedTrophyType when a beaten kind has no reward row.
Payout PayoutFor(const Catalogue& catalogue, const Track& track, std::int64_t best_ms, std::int64_t race_ms);

}  // namespace Redirar::Server::Domain
