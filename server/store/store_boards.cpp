// The players' boards: trophy counts and multiplayer points, ranked through
// the rank index (player_boards.h). Every change to a count is logged in
// board_changes, which is how the other processes' indexes learn it.
#include <algorithm>
#include <limits>

#include "store/player_boards.h"
#include "store/store.h"

namespace Redirar::Server::Store {

void StoreTx::LogPlayerBoards(std::int64_t user) {
  // Before this transaction's own change exists: the index learns committed rows only.
  SyncRanks();
  Rows r = Q("INSERT INTO board_changes (user_id, country, trophy_total, trophy_at, points, points_at) "
             "SELECT id, country, trophy_total, trophy_at, points, points_at FROM users WHERE id = $1 "
             "RETURNING user_id, country, trophy_total, trophy_at, points, points_at, seq",
             {user});
  if (r.empty()) return;
  Q("UPDATE users SET board_seq = $2 WHERE id = $1", {user, r.front().Int(6)});
  NoteBoardChange(r.front());
}

void StoreTx::NoteBoardChange(const Row& logged) {
  std::vector<RankIndex::Row> rows;
  AddBoardRows(logged, 0, rows);
  for (const RankIndex::Row& row : rows) {
    std::erase_if(written_times_,
                  [&](const RankIndex::Row& w) { return w.track == row.track && w.entry.user == row.entry.user; });
    written_times_.push_back(row);
  }
}

void StoreTx::SetMultiplayerRecord(const User& u) {
  Q("UPDATE users SET points = $2, max_points = $3, points_at = $4, races = $5, wins = $6, wins_in_row = $7, "
    "max_wins_in_row = $8 WHERE id = $1",
    {u.id, u.points, u.max_points, u.points_at, u.races, u.wins, u.wins_in_row, u.max_wins_in_row});
  LogPlayerBoards(u.id);
}

void StoreTx::SetTrophyTotal(std::int64_t user, std::int64_t total, std::int64_t at) {
  AwardTrophies(user, {}, total, at, 0);
}

void StoreTx::AwardTrophies(std::int64_t user, const std::array<std::int64_t, 4>& counts, std::int64_t total,
                            std::int64_t at, std::int64_t coins) {
  // Every statement here runs inside the single writer's batch, so each one a
  // paying upload saves is writer time: the kinds go in one statement, and the
  // change log takes the new total first, so that one update of the player's
  // row carries total, coins and the log's seq together.
  if (std::any_of(counts.begin(), counts.end(), [](std::int64_t n) { return n != 0; }))
    Q("INSERT INTO trophies (user_id, type, earned, pending) "
      "SELECT $1, column1, column2, column2 FROM (VALUES (0, CAST($2 AS BIGINT)), (1, CAST($3 AS BIGINT)), "
      "(2, CAST($4 AS BIGINT)), (3, CAST($5 AS BIGINT))) AS kinds WHERE column2 <> 0 "
      "ON CONFLICT (user_id, type) DO UPDATE SET earned = trophies.earned + excluded.earned, "
      "pending = trophies.pending + excluded.pending",
      {user, counts[0], counts[1], counts[2], counts[3]});
  SyncRanks();
  Rows r = Q("INSERT INTO board_changes (user_id, country, trophy_total, trophy_at, points, points_at) "
             "SELECT id, country, $2, $3, points, points_at FROM users WHERE id = $1 "
             "RETURNING user_id, country, trophy_total, trophy_at, points, points_at, seq",
             {user, total, at});
  if (r.empty()) return;
  Q("UPDATE users SET trophy_total = $2, trophy_at = $3, coins = coins + $4, board_seq = $5 WHERE id = $1",
    {user, total, at, coins, r.front().Int(6)});
  NoteBoardChange(r.front());
}

std::int64_t StoreTx::BoardRank(std::int64_t board, std::int64_t user, std::int64_t country_of_user,
                                std::int64_t count, std::int64_t at, std::optional<std::int64_t> country) {
  RankEntry e = PlayerBoardEntry(count, at, user, country_of_user);
  return Rank({e.seq, user, board, country_of_user, e.time_ms, "", "", 0}, country);
}

std::int64_t StoreTx::TrophyRank(const User& u, std::optional<std::int64_t> country) {
  if (u.trophy_total <= 0) return 0;
  return BoardRank(kTrophyBoard, u.id, u.country, u.trophy_total, u.trophy_at, country);
}

std::int64_t StoreTx::TrophyPlayers(std::optional<std::int64_t> country) {
  // Everyone ahead of a count of zero; user 0 is nobody, so nobody is left out.
  return Rank({std::numeric_limits<std::int64_t>::min(), 0, kTrophyBoard, 0, kZeroCountKey, "", "", 0}, country) - 1;
}

std::int64_t StoreTx::MostTrophies(std::optional<std::int64_t> country) {
  auto top = Record(kTrophyBoard, country);
  return top ? BoardCount(*top) : 0;
}

std::int64_t StoreTx::PointsRank(const User& u, std::optional<std::int64_t> country) {
  return BoardRank(kPointsBoard, u.id, u.country, u.points, u.points_at, country);
}

std::vector<PointsRow> StoreTx::PointsLeaderboard(std::optional<std::int64_t> country, std::int64_t offset,
                                                  std::int64_t limit) {
  SyncRanks();
  bool wrote = std::any_of(written_times_.begin(), written_times_.end(),
                           [](const RankIndex::Row& w) { return w.track == kPointsBoard; });
  std::vector<PointsRow> out;
  if (wrote) {
    // This transaction's own changes are not in the index: the table decides.
    Rows rows = country ? Q("SELECT id, nickname, country, points FROM users WHERE country = $1 "
                            "ORDER BY points DESC, points_at, id LIMIT $2 OFFSET $3",
                            {*country, limit, offset})
                        : Q("SELECT id, nickname, country, points FROM users "
                            "ORDER BY points DESC, points_at, id LIMIT $1 OFFSET $2",
                            {limit, offset});
    for (const Row& r : rows) out.push_back({r.Int(0), r.Text(1), r.Int(2), r.Int(3)});
    return out;
  }
  std::vector<RankEntry> page = ranks_.index().Page(kPointsBoard, country, offset, limit);
  if (page.empty()) return out;
  std::unordered_map<std::int64_t, Row> players = PlayersOf(page);
  out.reserve(page.size());
  for (const RankEntry& e : page) {
    auto it = players.find(e.user);
    if (it == players.end()) continue;  // an account gone since the index learnt it
    out.push_back({e.user, it->second.Text(1), e.country, it->second.Int(2)});
  }
  return out;
}

std::int64_t StoreTx::UserCount(std::optional<std::int64_t> country) {
  SyncRanks();
  const RankIndex& index = ranks_.index();
  std::int64_t n = index.Size(kPointsBoard, country);
  // Accounts this transaction opened.
  for (const RankIndex::Row& w : written_times_)
    if (w.track == kPointsBoard && (!country || w.entry.country == *country) && !index.Of(kPointsBoard, w.entry.user))
      ++n;
  return n;
}

}  // namespace Redirar::Server::Store
