// Server costs at leaderboard scale, through the game rules as a request runs
// them: a player's own track position (world and national rank), leaderboard
// pages anywhere in the table, and finished-race uploads per second, with
// 100,000 and 1,000,000 times stored on one track, on SQLite and (with
// REDIRAR_TEST_PG_URL) PostgreSQL. Besides the mean, every benchmark reports
// its slowest percentile as `p99_us`: a rank that is usually fast but
// sometimes scans the table is what players notice.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <pqxx/pqxx>
#include <random>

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
  // The next upload: it carries on across repetitions, so that every one is a new best.
  std::int64_t upload_user = 1, upload_time = 39000;
};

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
          "INSERT INTO users (id, device_id, nickname, nickname_key, country, registered) "
          "SELECT i, 'd' || i, 'p' || i, 'p' || i, i % {1}, 0 FROM s;"
          "INSERT INTO times (seq, user_id, track, country, time_ms, splits, ghost, set_at) "
          "SELECT id, id, 1, country, 40000 + id % 50000, '[]', '', 0 FROM users;", n, kCountries));
    } else {
      sql.ExecScript(tx, fmt::format(
          "INSERT INTO users (id, device_id, nickname, nickname_key, country, registered) "
          "SELECT i, 'd' || i, 'p' || i, 'p' || i, i % {1}, 0 FROM generate_series(1, {0}) i;"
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
  f.index_bytes_per_time = static_cast<double>(f.store->ranks().MemoryBytes()) /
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
  std::int64_t &user = f->upload_user, &time = f->upload_time;
  Percentiles p;
  for (auto _ : state) {
    // Each upload is a new best for its player, so it writes, pays and ranks.
    p.Start();
    benchmark::DoNotOptimize(f->game->Finish({user, 1, time, {time / 2}, ""}));
    p.Stop();
    user = user % state.range(1) + 1;
    if (user == 1) --time;
  }
  state.SetItemsProcessed(state.iterations());
  p.Report(state, *f);
  state.SetLabel(fmt::format("{} {} times", Store::KindName(KindOf(state)), state.range(1)));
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Cache().clear();
  return 0;
}
