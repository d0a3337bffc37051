// Server costs at leaderboard scale, through the game rules as a request runs
// them: a player's own track position (world and national rank), leaderboard
// pages anywhere in the table, and finished-race uploads per second (one at a
// time, and from many uploaders at once as players arrive), with 100,000 and
// 1,000,000 times stored on one track, on SQLite and (with REDIRAR_TEST_PG_URL)
// PostgreSQL; and the players' boards (trophy position, multiplayer pages) at
// 1,000,000 players. Besides the mean, every benchmark reports its slowest
// percentile as `p99_us`: a rank that is usually fast but sometimes scans the
// table is what players notice.
//
// BM_DiskFloor is what the disk allows at all: bare inserts into a WAL file
// with synchronous=FULL in the same directory, committed one or 16 at a time.
// Durable uploads per second only mean something as a multiple of it.
// SQLite cases also report `page_writes_per_upload`: bytes this process wrote
// to files (log frames and the checkpointer's copies), in 4 KiB pages.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <memory>
#include <pqxx/pqxx>
#include <random>
#include <thread>

#include "domain/game.h"
#include "store/store.h"
#include "store/test_database.h"

namespace {

using namespace Redirar::Server;
using Store::TestDatabase;

constexpr std::int64_t kCountries = 50;

struct Filled {
  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<Store::Store> store;
  std::unique_ptr<Domain::Catalogue> catalogue;
  std::unique_ptr<Domain::TestStoreVerifier> verifier;
  std::unique_ptr<Domain::Game> game;
  double rss_mb = 0;  // what the first rank request added to the process
  double index_bytes_per_time = 0;
  double player_boards_mb = 0;  // the trophy and points boards of every player
  // Uploads so far: they carry on across repetitions, so that every one is a new best.
  std::int64_t uploads = 0;
};

// Upload number k: each player in turn, each round a millisecond faster.
Domain::FinishedRace NthUpload(std::int64_t k, std::int64_t players) {
  std::int64_t time = 39000 - k / players;
  return {k % players + 1, 1, time, {time / 2}, ""};
}

// Bytes this process has handed to write(2) so far.
std::int64_t WrittenBytes() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

void ReportPageWrites(benchmark::State& state, std::int64_t written_before, std::int64_t items) {
  if (items > 0)
    state.counters["page_writes_per_upload"] =
        static_cast<double>(WrittenBytes() - written_before) / 4096.0 / static_cast<double>(items);
}

// Torn down before main returns: the stores' connections must close while the
// database libraries are still set up, not in static destruction after them.
std::map<std::pair<int, std::int64_t>, Filled>& Cache() {
  static std::map<std::pair<int, std::int64_t>, Filled> cache;
  return cache;
}

double MaxRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// One database per (kind, size), filled once with `n` players who each hold a
// time on track 1; times repeat every 50,000 players so ties are common.
Filled* FilledStore(TestDatabase::Kind kind, std::int64_t n) {
  auto key = std::make_pair(static_cast<int>(kind), n);
  if (auto it = Cache().find(key); it != Cache().end()) return &it->second;
  Filled f;
  f.db = TestDatabase::Create(kind);
  if (!f.db) return nullptr;
  f.store = Store::Store::Open(f.db->url(), 4);
  f.store->Migrate();
  auto& sql = f.store->database();
  sql.Transact(true, [&](Store::SqlTransaction& tx) {
    if (kind == TestDatabase::Kind::SQLite) {
      sql.ExecScript(tx, fmt::format(
          "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < {0}) "
          "INSERT INTO users (id, device_id, nickname, nickname_key, country, registered, trophy_total, trophy_at, "
          "points, points_at) "
          "SELECT i, 'd' || i, 'p' || i, 'p' || i, i % {1}, 0, 1 + i % 97, i % 1000, i % 5000, i % 777 FROM s;"
          "INSERT INTO times (seq, user_id, track, country, time_ms, splits, ghost, set_at) "
          "SELECT id, id, 1, country, 40000 + id % 50000, '[]', '', 0 FROM users;", n, kCountries));
    } else {
      sql.ExecScript(tx, fmt::format(
          "INSERT INTO users (id, device_id, nickname, nickname_key, country, registered, trophy_total, trophy_at, "
          "points, points_at) "
          "SELECT i, 'd' || i, 'p' || i, 'p' || i, i % {1}, 0, 1 + i % 97, i % 1000, i % 5000, i % 777 "
          "FROM generate_series(1, {0}) i;"
          "INSERT INTO times (seq, user_id, track, country, time_ms, splits, ghost, set_at) "
          "SELECT id, id, 1, country, 40000 + id % 50000, '[]', '', 0 FROM users;"
          "SELECT setval(pg_get_serial_sequence('users', 'id'), {0});"
          "SELECT setval(pg_get_serial_sequence('times', 'seq'), {0});", n, kCountries));
    }
  });
  if (kind == TestDatabase::Kind::PostgreSQL) {
    // VACUUM writes the visibility map that index-only scans need, and cannot
    // run inside a transaction.
    pqxx::connection c(f.db->url());
    pqxx::nontransaction t(c);
    t.exec("VACUUM ANALYZE times");
    t.exec("VACUUM ANALYZE users");
  } else {
    sql.Transact(true, [&](Store::SqlTransaction& tx) { sql.ExecScript(tx, "ANALYZE"); });
  }
  f.catalogue = std::make_unique<Domain::Catalogue>();
  f.catalogue->mutable_difficulties().push_back({1, 0, 0, 500, "Rookie"});
  for (int t = 0; t < 4; ++t) f.catalogue->mutable_rewards()[{1, t}] = {100, 1};
  // An upload limit under the benchmark's times, so they go up without a ghost as slow
  // races do: this measures the store and the ranks, not the lap check.
  f.catalogue->mutable_tracks().push_back({1, 1, "track-01", 30, {60, 50, 45, 40}, true, "Harbour"});
  f.verifier = std::make_unique<Domain::TestStoreVerifier>("bench", "");  // no coin packs here
  f.game = std::make_unique<Domain::Game>(*f.store, *f.catalogue, Domain::Rules{}, "bench", *f.verifier);
  // The first rank request pays for whatever the server keeps in memory; the
  // benchmarks measure requests after it, as a running server serves them.
  double before = MaxRssMb();
  f.game->TrackPosition(1, 1);
  f.rss_mb = MaxRssMb() - before;
  const auto& ranks = f.store->ranks();
  f.player_boards_mb = static_cast<double>(ranks.MemoryBytes() - ranks.MemoryBytes(false)) / 1e6;
  f.index_bytes_per_time = static_cast<double>(f.store->ranks().MemoryBytes(false)) /
                           static_cast<double>(std::max<std::int64_t>(1, f.store->ranks().Times()));
  return &(Cache()[key] = std::move(f));
}

TestDatabase::Kind KindOf(const benchmark::State& s) {
  return s.range(0) == 0 ? TestDatabase::Kind::SQLite : TestDatabase::Kind::PostgreSQL;
}

// Times each iteration; reports the 99th percentile in microseconds.
class Percentiles {
 public:
  void Start() { at_ = std::chrono::steady_clock::now(); }
  void Stop() { us_.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - at_).count()); }
  void Report(benchmark::State& state, const Filled& f) {
    if (us_.empty()) return;
    std::sort(us_.begin(), us_.end());
    state.counters["p99_us"] = us_[std::min(us_.size() - 1, us_.size() * 99 / 100)];
    state.counters["first_rank_rss_MB"] = f.rss_mb;
    state.counters["index_B_per_time"] = f.index_bytes_per_time;
    state.counters["player_boards_MB"] = f.player_boards_mb;
  }

 private:
  std::chrono::steady_clock::time_point at_;
  std::vector<double> us_;
};

// mode 0: ranks 21..40; 1: the middle of the world table; 2: a random world
// page each time; 3: a random page of a random country's table.
void BM_LeaderboardPage(benchmark::State& state) {
  auto* f = FilledStore(KindOf(state), state.range(1));
  if (!f) return state.SkipWithError("REDIRAR_TEST_PG_URL not set");
  std::int64_t n = state.range(1), mode = state.range(2);
  std::mt19937_64 random(7);
  Percentiles p;
  for (auto _ : state) {
    std::optional<std::int64_t> country;
    std::int64_t offset = mode == 0 ? 20 : n / 2;
    if (mode == 2) offset = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(n - 20));
    if (mode == 3) {
      country = static_cast<std::int64_t>(random() % kCountries);
      offset = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(n / kCountries - 20));
    }
    p.Start();
    benchmark::DoNotOptimize(f->game->Leaderboard(1, offset, 20, country));
    p.Stop();
  }
  p.Report(state, *f);
  static const char* kModes[] = {"ranks 21..40", "mid-table", "random world pages", "random national pages"};
  state.SetLabel(fmt::format("{} {} times, {}", Store::KindName(KindOf(state)), n, kModes[mode]));
}

// A random player's position: best time, world and national rank, records.
void BM_OwnRank(benchmark::State& state) {
  auto* f = FilledStore(KindOf(state), state.range(1));
  if (!f) return state.SkipWithError("REDIRAR_TEST_PG_URL not set");
  std::mt19937_64 random(11);
  Percentiles p;
  for (auto _ : state) {
    auto user = 1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(state.range(1)));
    p.Start();
    benchmark::DoNotOptimize(f->game->TrackPosition(user, 1));
    p.Stop();
  }
  p.Report(state, *f);
  state.SetLabel(fmt::format("{} {} times", Store::KindName(KindOf(state)), state.range(1)));
}

void BM_FinishedRaceUpload(benchmark::State& state) {
  auto* f = FilledStore(KindOf(state), state.range(1));
  if (!f) return state.SkipWithError("REDIRAR_TEST_PG_URL not set");
  Percentiles p;
  std::int64_t written = WrittenBytes();
  for (auto _ : state) {
    // Each upload is a new best for its player, so it writes, pays and ranks.
    p.Start();
    benchmark::DoNotOptimize(f->game->Finish(NthUpload(f->uploads++, state.range(1))));
    p.Stop();
  }
  state.SetItemsProcessed(state.iterations());
  p.Report(state, *f);
  if (KindOf(state) == TestDatabase::Kind::SQLite) ReportPageWrites(state, written, state.iterations());
  state.SetLabel(fmt::format("{} {} times", Store::KindName(KindOf(state)), state.range(1)));
}

// range(2) uploaders at once, each sending its next upload as soon as the last
// one is answered: a batch only forms when requests overlap.
void BM_ConcurrentUploads(benchmark::State& state) {
  auto* f = FilledStore(KindOf(state), state.range(1));
  if (!f) return state.SkipWithError("REDIRAR_TEST_PG_URL not set");
  constexpr int kEach = 16;
  const std::int64_t players = state.range(1);
  const int uploaders = static_cast<int>(state.range(2));
  std::atomic<std::int64_t> next{f->uploads};
  std::mutex latencies_mutex;
  std::vector<double> latencies;
  std::int64_t written = WrittenBytes();
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int t = 0; t < uploaders; ++t)
      threads.emplace_back([&] {
        std::vector<double> mine;
        for (int i = 0; i < kEach; ++i) {
          auto at = std::chrono::steady_clock::now();
          benchmark::DoNotOptimize(f->game->Finish(NthUpload(next++, players)));
          mine.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - at).count());
        }
        std::lock_guard lock(latencies_mutex);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
      });
    for (auto& t : threads) t.join();
  }
  f->uploads = next.load();
  std::int64_t items = state.iterations() * uploaders * kEach;
  state.SetItemsProcessed(items);
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
  if (KindOf(state) == TestDatabase::Kind::SQLite) ReportPageWrites(state, written, items);
  state.SetLabel(fmt::format("{} {} times, {} uploaders", Store::KindName(KindOf(state)), players, uploaders));
}

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "error";
    sqlite3_free(err);
    throw std::runtime_error(msg);
  }
}

// range(0) bare inserts per commit, and so per fsync of the log.
void BM_DiskFloor(benchmark::State& state) {
  auto db = TestDatabase::Create(TestDatabase::Kind::SQLite);
  std::string path = db->url().substr(std::string_view("sqlite:").size());
  sqlite3* c = nullptr;
  if (sqlite3_open(path.c_str(), &c) != SQLITE_OK) return state.SkipWithError("cannot open the floor's file");
  Exec(c, "PRAGMA journal_mode=WAL");
  Exec(c, "PRAGMA synchronous=FULL");
  Exec(c, "CREATE TABLE t (id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, track INTEGER NOT NULL, "
          "time_ms INTEGER NOT NULL, splits TEXT NOT NULL)");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(c, "INSERT INTO t (user_id, track, time_ms, splits) VALUES (?1, 1, ?2, '[19500]')", -1, &insert,
                     nullptr);
  const std::int64_t per_commit = state.range(0);
  std::int64_t n = 0;
  std::int64_t written = WrittenBytes();
  for (auto _ : state) {
    Exec(c, "BEGIN");
    for (std::int64_t i = 0; i < per_commit; ++i, ++n) {
      sqlite3_bind_int64(insert, 1, n);
      sqlite3_bind_int64(insert, 2, 39000 - n % 1000);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    Exec(c, "COMMIT");
  }
  sqlite3_finalize(insert);
  sqlite3_close(c);
  state.SetItemsProcessed(n);
  ReportPageWrites(state, written, n);
  state.SetLabel(fmt::format("{} insert(s) per fsync", per_commit));
}

// A random player's trophy position (world and national rank, records, player
// counts), or (range 2 = 1) a random page of the multiplayer board with the
// player's own points rank; every player holds trophies and points.
void BM_PlayerBoards(benchmark::State& state) {
  auto* f = FilledStore(KindOf(state), state.range(1));
  if (!f) return state.SkipWithError("REDIRAR_TEST_PG_URL not set");
  std::mt19937_64 random(13);
  const auto n = static_cast<std::uint64_t>(state.range(1));
  Percentiles p;
  for (auto _ : state) {
    auto user = 1 + static_cast<std::int64_t>(random() % n);
    p.Start();
    auto offset = static_cast<std::int64_t>(random() % (n - 20));
    if (state.range(2) == 0) benchmark::DoNotOptimize(f->game->TrophiesPosition(user));
    else benchmark::DoNotOptimize(f->game->MultiplayerLeaderboard(user, offset, 20, std::nullopt));
    p.Stop();
  }
  p.Report(state, *f);
  state.SetLabel(fmt::format("{} {} players, {}", Store::KindName(KindOf(state)), state.range(1),
                             state.range(2) == 0 ? "trophy position" : "multiplayer page"));
}

void Args(benchmark::internal::Benchmark* b, bool page) {
  for (int kind : {0, 1})
    for (std::int64_t n : {100000, 1000000}) {
      if (page) {
        for (int mode : {0, 1, 2, 3}) b->Args({kind, n, mode});
      } else {
        b->Args({kind, n});
      }
    }
}

// Wall time throughout: with PostgreSQL most of a request is spent waiting on
// the database, which the process's CPU time does not see.
BENCHMARK(BM_LeaderboardPage)->Apply([](auto* b) { Args(b, true); })->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OwnRank)->Apply([](auto* b) { Args(b, false); })->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FinishedRaceUpload)->Apply([](auto* b) { Args(b, false); })->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ConcurrentUploads)
    ->Apply([](auto* b) {
      for (int kind : {0, 1}) b->Args({kind, 1000000, 64});
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PlayerBoards)
    ->Apply([](auto* b) {
      for (int kind : {0, 1})
        for (int board : {0, 1}) b->Args({kind, 1000000, board});
    })
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_DiskFloor)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Cache().clear();
  return 0;
}
