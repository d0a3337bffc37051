/*
 * Copies committed times and player board changes from the database into the in-memory index,
 * remembering in two marks how far it has read. The first catch-up pages through whole tables;
 * later ones select rows past the marks. Several threads may run this at once, so marks and the
 * freshness stamp only move forward, and a catch-up raises a mark after its rows are applied.
 */
#include "store/rank_sync.h"

#include <string>

#include "store/player_boards.h"

namespace Redirar::Server::Store {
namespace {

constexpr std::int64_t kLoadPage = 100000;

// The lowest transaction id that a row still invisible to this snapshot could
// carry. The transaction's own id counts as well: it must not be passed over
// before this transaction's own times are committed and read back.
constexpr std::string_view kPostgresMark =
    "COALESCE(LEAST(pg_snapshot_xmin(pg_current_snapshot())::text::bigint, "
    "pg_current_xact_id_if_assigned()::text::bigint), 0)";

// Relies on the select order seq, user_id, track, country, time_ms; RankEntry takes time, seq,
// user, country.
RankIndex::Row RowOf(const Row& r) { return {r.Int(2), RankEntry{r.Int(4), r.Int(0), r.Int(1), r.Int(3)}}; }

constexpr std::string_view kChangeColumns = "user_id, country, trophy_total, trophy_at, points, points_at, seq";

}  // namespace

// LEAST skips NULLs in PostgreSQL, so a transaction without an id yet gets the snapshot's minimum
// alone.
std::int64_t RankSync::PostgresMark(SqlTransaction& tx) {
  static const std::string sql = "SELECT " + std::string(kPostgresMark);
  return tx.Query(sql).at(0).Int(0);
}

void RankSync::RaiseMark(std::atomic<std::int64_t>& to, std::int64_t mark) {
  std::int64_t seen = to.load();
  // A failed exchange reloads seen. Raising 40 to 50 while another thread stores 60 ends the loop
  // and keeps 60.
  while (seen < mark && !to.compare_exchange_weak(seen, mark)) {
  }
}

void RankSync::Load(SqlTransaction& tx) {
  // Taken before the rows: where statements have separate snapshots, a later mark could pass a
  // transaction that committed between two pages.
  if (dialect_ == Dialect::PostgreSQL) RaiseMark(mark_, PostgresMark(tx));
  std::int64_t after = 0;
  for (;;) {
    Rows rows = tx.Query("SELECT seq, user_id, track, country, time_ms FROM times WHERE seq > $1 ORDER BY seq LIMIT $2",
                         {after, kLoadPage});
    if (rows.empty()) break;
    std::vector<RankIndex::Row> batch;
    batch.reserve(rows.size());
    for (const Row& r : rows) batch.push_back(RowOf(r));
    index_.Apply(batch);
    after = batch.back().entry.seq;
    // A short page is the last: 250000 rows come as 100000, 100000 and 50000. Exactly 100000 rows
    // cost one more, empty query.
    if (static_cast<std::int64_t>(rows.size()) < kLoadPage) break;
  }
  if (dialect_ == Dialect::SQLite) RaiseMark(mark_, after);
  LoadPlayerBoards(tx);
}

void RankSync::LoadPlayerBoards(SqlTransaction& tx) {
  // The log's mark first: a change that lands between it and the players'
  // rows is read again by the next catch-up, which changes nothing.
  if (dialect_ == Dialect::PostgreSQL) RaiseMark(board_mark_, PostgresMark(tx));
  else RaiseMark(board_mark_, tx.Query("SELECT COALESCE(MAX(seq), 0) FROM board_changes").at(0).Int(0));
  std::int64_t after = 0;
  for (;;) {
    Rows rows = tx.Query("SELECT id, country, trophy_total, trophy_at, points, points_at, board_seq FROM users "
                         "WHERE id > $1 ORDER BY id LIMIT $2",
                         {after, kLoadPage});
    if (rows.empty()) break;
    std::vector<RankIndex::Row> batch;
    batch.reserve(2 * rows.size());
    for (Row& r : rows) {
      // Column 6 must hold the generation before AddBoardRows reads it, matching the place of seq
      // in kChangeColumns. Column 0 stays the id that paging continues from.
      r.cols[6] = GenerationOf(r.Int(6), r.Int(0));
      AddBoardRows(r, 0, batch);
    }
    index_.Apply(batch);
    after = rows.back().Int(0);
    if (static_cast<std::int64_t>(rows.size()) < kLoadPage) break;
  }
}

void RankSync::CatchUpPlayerBoards(SqlTransaction& tx) {
  std::vector<RankIndex::Row> batch;
  if (dialect_ == Dialect::SQLite) {
    static const std::string sql =
        "SELECT " + std::string(kChangeColumns) + " FROM board_changes WHERE seq > $1 ORDER BY seq";
    Rows rows = tx.Query(sql, {board_mark_.load()});
    for (const Row& r : rows) AddBoardRows(r, 0, batch);
    index_.Apply(batch);
    if (!rows.empty()) RaiseMark(board_mark_, rows.back().Int(6));
    return;
  }
  static const std::string sql = "SELECT 0, 0, 0, 0, 0, 0, 0, " + std::string(kPostgresMark) + " UNION ALL SELECT " +
                                 std::string(kChangeColumns) + ", 0 FROM board_changes WHERE xid >= $1";
  std::int64_t next = board_mark_.load();
  for (const Row& r : tx.Query(sql, {next})) {
    // UNION ALL promises no order, so the mark's row is known by its seq of 0, not by its
    // position.
    if (r.Int(6) == 0) next = r.Int(7);
    else AddBoardRows(r, 0, batch);
  }
  index_.Apply(batch);
  // Raised last: a concurrent catch-up starting from the new mark would otherwise skip rows the
  // index lacks.
  RaiseMark(board_mark_, next);
}

void RankSync::CatchUp(SqlTransaction& tx, bool always) {
  // Taken before the query: its snapshot is at least this new.
  Clock::rep started = Clock::now().time_since_epoch().count();
  auto fresh = [&] {
    Clock::rep seen = fresh_as_of_.load();
    while (seen < started && !fresh_as_of_.compare_exchange_weak(seen, started)) {
    }
  };
  if (!loaded_.load()) {
    std::lock_guard lock(load_mutex_);
    // A thread that waited here finds the index loaded and goes on to a normal catch-up, as its
    // snapshot may be newer than the loader's.
    if (!loaded_.load()) {
      Load(tx);
      // Set after Load returns, so a load that throws is tried again by the next caller.
      loaded_ = true;
      fresh();
      return;
    }
  }
  // With a bound of 500 ms, a catch-up begun 300 ms ago is reused and one begun 700 ms ago is not.
  if (dialect_ == Dialect::PostgreSQL && !always &&
      started - fresh_as_of_.load() < Clock::duration(staleness_.load()).count())
    return;
  std::int64_t mark = mark_.load();
  std::vector<RankIndex::Row> batch;
  if (dialect_ == Dialect::SQLite) {
    Rows rows = tx.Query("SELECT seq, user_id, track, country, time_ms FROM times WHERE seq > $1 ORDER BY seq", {mark});
    for (const Row& r : rows) batch.push_back(RowOf(r));
    index_.Apply(batch);
    if (!batch.empty()) RaiseMark(mark_, batch.back().entry.seq);
    // SQLite leaves the freshness stamp alone here, since the skip above applies to PostgreSQL.
    CatchUpPlayerBoards(tx);
    return;
  }
  // One statement, so the mark and the rows come from the same snapshot; the
  // mark's row is the one with seq 0.
  static const std::string sql = "SELECT 0, 0, 0, 0, 0, " + std::string(kPostgresMark) +
                                 " UNION ALL SELECT seq, user_id, track, country, time_ms, 0 FROM times WHERE xid >= $1";
  Rows rows = tx.Query(sql, {mark});
  std::int64_t next = mark;
  for (const Row& r : rows) {
    if (r.Int(0) == 0) next = r.Int(5);
    else batch.push_back(RowOf(r));
  }
  index_.Apply(batch);
  RaiseMark(mark_, next);
  CatchUpPlayerBoards(tx);
  // Stamped once both times and boards are applied, because a skipped catch-up skips both.
  fresh();
}

}  // namespace Redirar::Server::Store
