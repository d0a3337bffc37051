// What a client meets at the server's door, over real TLS on loopback:
//   BM_KeepAliveRequests    requests a second on one kept-alive connection (a
//                           leaderboard page each);
//   BM_IdleSocketAttack/N   N sockets that connect and never send a byte, each from an
//                           address of its own; `served` is 1 when a player's request
//                           still gets its reply within 2 s, `reply_ms` how long it took;
// and what an upload costs in process:
//   BM_Upload/ghost/sync    a new best with its lap checked (ghost 1) or a time over
//                           the upload limit without one (ghost 0), with the store
//                           syncing every commit (sync 1, the server's setting) or only
//                           at checkpoints (sync 0, as it used to);
//   BM_UploadPostgres/ghost the same on the PostgreSQL of REDIRAR_TEST_PG_URL.
// Against nginx, with one client tool for both: server_http_bench.sh beside this file.
// REDIRAR_BENCH_SERVER names the server binary to measure (default: this build's), so
// an older build can be measured against the same client. A binary from before
// --tracks is told so with REDIRAR_BENCH_OLD_SERVER=1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "domain/game.h"
#include "store/store.h"
#include "store/test_database.h"
#include "testing/lap_ghost.h"
#include "testing/raw_client.h"
#include "testing/server_process.h"

namespace {

using namespace Redirar::Server;
using Clock = std::chrono::steady_clock;

std::string ServerBinary() {
  const char* b = std::getenv("REDIRAR_BENCH_SERVER");
  return b ? b : REDIRAR_SERVER_BINARY;
}

// One server for the whole run, with a board to read.
struct Door {
  std::unique_ptr<Store::TestDatabase> db = Store::TestDatabase::Create(Store::TestDatabase::Kind::SQLite);
  std::unique_ptr<Testing::ServerProcess> server;
  Door() {
    const bool old = std::getenv("REDIRAR_BENCH_OLD_SERVER") != nullptr;
    std::vector<std::string> extra{"--rate-limit", "0"};
    server = std::make_unique<Testing::ServerProcess>(ServerBinary(), db->url(), REDIRAR_SERVER_TESTDATA, extra, !old);
  }
};

Door& TheDoor() {
  static Door d;
  return d;
}

void BM_KeepAliveRequests(benchmark::State& state) {
  auto client = TheDoor().server->Client();
  client->set_keep_alive(true);
  for (auto _ : state) {
    auto r = client->Get("/leaderboards/1?offset=0&limit=20&country=");
    if (!r || r->status != 200) return state.SkipWithError("a request failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeepAliveRequests)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_IdleSocketAttack(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double served = 0, reply_ms = 0;
  for (auto _ : state) {
    std::vector<int> idle;
    for (int i = 0; i < n; ++i) idle.push_back(Testing::Dial(TheDoor().server->port(),
                                     ("127.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250)).c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto client = TheDoor().server->Client();
    client->set_connection_timeout(2, 0);
    client->set_read_timeout(2, 0);
    const auto start = Clock::now();
    auto r = client->Get("/leaderboards/1?offset=0&limit=20&country=");
    reply_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    served = r && r->status == 200 ? 1 : 0;
    for (int fd : idle) close(fd);
    // Let a stalled server get its workers back before the next run.
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  state.counters["served"] = served;
  state.counters["reply_ms"] = reply_ms;
}
BENCHMARK(BM_IdleSocketAttack)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(256)->Arg(2000)->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void Upload(benchmark::State& state, Store::TestDatabase::Kind kind, bool ghost, bool full) {
  auto db = Store::TestDatabase::Create(kind);
  if (!db) return state.SkipWithError("REDIRAR_TEST_PG_URL not set");
  auto store = Store::Store::Open(db->url(), 1);
  store->Migrate();
  // The safety level cannot change inside a transaction: step out of the one Transact opens.
  if (!full)
    store->database().Transact(false, [&](Store::SqlTransaction& tx) {
      store->database().ExecScript(tx, "COMMIT; PRAGMA synchronous=NORMAL; BEGIN");
    });
  auto catalogue = Domain::Catalogue::Load(REDIRAR_SERVER_TESTDATA);
  catalogue.LoadLayouts(Testing::TracksDirectory());
  Domain::TestStoreVerifier verifier("bench", "");
  Domain::Game game(*store, catalogue, {}, "bench", verifier);
  constexpr int kPlayers = 200;
  std::vector<std::int64_t> users;
  for (int i = 0; i < kPlayers; ++i)
    users.push_back(game.Create({"", "dev-" + std::to_string(i), "P" + std::to_string(i), 1, "", ""}).body["id"].get<std::int64_t>());
  // Each round every player sets a new best, 10 ms faster than the round before.
  std::vector<std::string> laps;
  std::int64_t base = ghost ? 60000 : 95000;
  for (int round = 0; round < 40; ++round) laps.push_back(ghost ? Testing::LapGhost(1, base - 10 * round) : "");
  std::size_t k = 0;
  for (auto _ : state) {
    const std::size_t round = (k / kPlayers) % laps.size();
    auto r = game.Finish({users[k % kPlayers], 1, base - 10 * static_cast<std::int64_t>(round), {}, laps[round]});
    if (r.status != 201) return state.SkipWithError("an upload was refused");
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::string(ghost ? "lap checked" : "no ghost") +
                 (kind == Store::TestDatabase::Kind::SQLite ? std::string(", synchronous=") + (full ? "FULL" : "NORMAL")
                                                            : ", PostgreSQL"));
}

void BM_Upload(benchmark::State& state) {
  Upload(state, Store::TestDatabase::Kind::SQLite, state.range(0) != 0, state.range(1) != 0);
}
BENCHMARK(BM_Upload)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(4000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// PostgreSQL commits are always durable here (synchronous_commit is held on); what that
// costs depends on the cluster's fsync, so run it against the cluster being measured.
void BM_UploadPostgres(benchmark::State& state) {
  Upload(state, Store::TestDatabase::Kind::PostgreSQL, state.range(0) != 0, true);
}
BENCHMARK(BM_UploadPostgres)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
