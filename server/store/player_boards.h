// The two boards that rank players rather than times: by trophy count and by
// multiplayer points. They live in the rank index beside the tracks, under
// track numbers no track has, so that a rank or a page costs O(log n) there
// too and every process on one store agrees (rank_sync.h catches them up from
// `board_changes`, the log of every change to a player's count).
//
// The index orders entries by (time_ms, seq). Here time_ms carries the count
// and the moment it was reached (most first, then who reached it first, `at`
// in milliseconds) and seq the player's id (then the older account): the
// order the store defines. Which of two entries of a player is newer is told
// by the generation, the seq of the change in the log that set it; players
// whose counts no change has set since the log began (board_seq 0) take
// generations below every logged one.
#pragma once

#include <cstdint>
#include <vector>

#include "store/rank_index.h"
#include "store/sql.h"

namespace Redirar::Server::Store {

inline constexpr std::int64_t kTrophyBoard = -1;
inline constexpr std::int64_t kPointsBoard = -2;

// A player's place on a board. Counts above about a million and times after
// the year 2100 are held at those limits.
RankEntry PlayerBoardEntry(std::int64_t count, std::int64_t at, std::int64_t user, std::int64_t country);
// The count an entry's time_ms stands for.
std::int64_t BoardCount(std::int64_t time_ms);
// Every entry of a count above zero orders before this time_ms.
inline constexpr std::int64_t kZeroCountKey = 0;
std::int64_t GenerationOf(std::int64_t board_seq, std::int64_t user);

// The columns user_id, country, trophy_total, trophy_at, points, points_at and
// the generation, from `first` on, as index rows: a points row always, a
// trophy row once the player holds a trophy (a count never falls back to 0).
void AddBoardRows(const Row& r, std::size_t first, std::vector<RankIndex::Row>& out);

}  // namespace Redirar::Server::Store
