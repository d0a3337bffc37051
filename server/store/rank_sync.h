// Keeps one process's RankIndex in step with the times in the store, and with
// the players' trophy counts and points (player_boards.h, read the same way
// from their change log), so that every server process on a shared store
// answers the same ranks.
//
// The first catch-up loads every time; each later one reads only the rows that
// became visible since, inside the transaction of the request that needs the
// ranks (and before that transaction writes any time of its own, so that only
// committed rows ever reach the index).
// - SQLite: writers hold the whole file, so seq grows in commit order and
//   "seq above the highest one seen" is exactly what is new.
// - PostgreSQL: seq is handed out at insert, not at commit, so a row with a
//   lower seq can become visible after a higher one. Each row records the id of
//   the transaction that wrote it (`xid`); a transaction that was not visible
//   to a catch-up has an id at or above that catch-up's snapshot minimum, so
//   the next one reads from there. Rows read twice change nothing (applying is
//   idempotent, see rank_index.h).
//
// On PostgreSQL a catch-up is a round trip to the server, so reads share them:
// a read skips its own when the index caught up with a snapshot taken less
// than `staleness` ago (a follower thread keeps it so, see rank_follower.h).
// Every read then reflects every time committed more than `staleness` before
// it, in whichever process; a process's own committed times reach its index
// at once (Learn), and a transaction's own writes are ranked within it.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "store/rank_index.h"
#include "store/sql.h"

namespace Redirar::Server::Store {

class RankSync {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RankSync(Dialect dialect) : dialect_(dialect) {}
  // Applies every time committed before tx's snapshot that the index lacks,
  // unless (PostgreSQL) the index is fresh within the staleness bound and
  // `always` is false. tx must not have written a time yet.
  void CatchUp(SqlTransaction& tx, bool always = false);
  // Times that have committed, applied at once rather than at the next catch-up.
  void Learn(const std::vector<RankIndex::Row>& committed) { index_.Apply(committed); }
  void SetStaleness(std::chrono::milliseconds bound) { staleness_ = bound; }
  std::chrono::milliseconds staleness() const { return staleness_; }
  const RankIndex& index() const { return index_; }

 private:
  void Load(SqlTransaction& tx);
  void LoadPlayerBoards(SqlTransaction& tx);
  void CatchUpPlayerBoards(SqlTransaction& tx);
  std::int64_t PostgresMark(SqlTransaction& tx);
  static void RaiseMark(std::atomic<std::int64_t>& to, std::int64_t mark);

  Dialect dialect_;
  RankIndex index_;
  std::mutex load_mutex_;
  std::atomic<bool> loaded_{false};
  std::atomic<std::int64_t> mark_{0};  // SQLite: highest seq applied; PostgreSQL: see PostgresMark
  std::atomic<std::int64_t> board_mark_{0};  // the same, of board_changes (player_boards.h)
  std::atomic<std::chrono::milliseconds> staleness_{std::chrono::milliseconds(0)};
  std::atomic<Clock::rep> fresh_as_of_{0};  // when the newest finished catch-up began
};

}  // namespace Redirar::Server::Store
