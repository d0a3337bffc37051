/*
 * Packs a player's count and the moment it was reached into one sortable number, reads the count
 * back, and builds index rows from store rows.
 */
#include "store/player_boards.h"

#include <algorithm>

namespace Redirar::Server::Store {
namespace {

constexpr int kAtBits = 42;  // milliseconds since 1970, past the year 2100
constexpr std::int64_t kAtLimit = (std::int64_t{1} << kAtBits) - 1;
constexpr std::int64_t kCountLimit = (std::int64_t{1} << (62 - kAtBits)) - 1;

}  // namespace

RankEntry PlayerBoardEntry(std::int64_t count, std::int64_t at, std::int64_t user, std::int64_t country) {
  std::int64_t c = std::clamp<std::int64_t>(count, 0, kCountLimit);
  std::int64_t a = std::clamp<std::int64_t>(at, 0, kAtLimit);
  // Bigger counts give smaller keys: 3 reached at 1000 becomes -(3 << 42) + 1000, and the clamped
  // moment can never spill into the next count.
  return {-(c << kAtBits) + a, user, user, country};
}

std::int64_t BoardCount(std::int64_t time_ms) {
  if (time_ms >= 0) return 0;
  // Adding the limit rounds up, which cancels the moment: the key above gives 3 again.
  return (-time_ms + kAtLimit) >> kAtBits;
}

std::int64_t GenerationOf(std::int64_t board_seq, std::int64_t user) {
  // Negative for ids below 2^62, and distinct for each player.
  return board_seq != 0 ? board_seq : user - (std::int64_t{1} << 62);
}

void AddBoardRows(const Row& r, std::size_t first, std::vector<RankIndex::Row>& out) {
  std::int64_t user = r.Int(first), country = r.Int(first + 1), generation = r.Int(first + 6);
  out.push_back({kPointsBoard, PlayerBoardEntry(r.Int(first + 4), r.Int(first + 5), user, country), generation});
  if (r.Int(first + 2) > 0)
    out.push_back({kTrophyBoard, PlayerBoardEntry(r.Int(first + 2), r.Int(first + 3), user, country), generation});
}

}  // namespace Redirar::Server::Store
