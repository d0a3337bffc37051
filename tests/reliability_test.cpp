// Reliability of the game server as a whole: many simulated players against
// several processes, a process killed mid-load, and a corpus of bad requests.
// After each, every player's coins, fuel, trophies and multiplayer points must
// equal what replaying the ledgers gives, and every acknowledged write must be
// in the store.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "load_client.h"
#include "testing/lap_ghost.h"
#include "store/store.h"
#include "store/test_database.h"
#include "testing/server_process.h"

namespace Redirar::Tests {
namespace {

using nlohmann::json;
using Server::Store::TestDatabase;
using Server::Testing::ServerProcess;
using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : fallback;
}

// Rooms whose window holds one lap as long as a real one (the server checks laps), so
// that sessions reach their results within the load: the longest lap, kRoomLapMs and
// two seconds of spread, and the time it takes to post.
std::vector<std::string> RoomArgs() { return {"--room-size", "4", "--room-countdown", "1", "--room-length", "85"}; }

std::vector<std::string> LoadArgs() {
  // Hundreds of players on one address: neither the rate nor the connection cap per address applies.
  std::vector<std::string> args{"--rate-limit", "0", "--max-connections-per-address", "0"};
  for (auto& a : RoomArgs()) args.push_back(a);
  return args;
}

// Plays `players` sessions on `threads` threads; returns what was acknowledged.
std::vector<Acknowledged> Play(int players, int threads, const LoadOptions& options, LoadStats& stats) {
  std::vector<Acknowledged> acks(static_cast<std::size_t>(players));
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int n; (n = next++) < players;) acks[static_cast<std::size_t>(n)] = PlaySession(n, options, stats);
    });
  for (auto& t : pool) t.join();
  return acks;
}

// The ledgers replayed against the balances, and the acknowledged writes looked up.
void CheckStore(const std::string& url, const std::vector<Acknowledged>& acks) {
  auto store = Server::Store::Store::Open(url, 2);
  int checked = 0;
  store->Read([&](Server::Store::StoreTx& tx) {
    for (const Acknowledged& a : acks) {
      if (a.user == 0) continue;
      ++checked;
      auto u = tx.UserById(a.user);
      ASSERT_TRUE(u) << "acknowledged account " << a.user << " is missing";
      std::int64_t coins = 0, fuel = 0, trophies = 0, points = 0, free = 0;
      for (const auto& row : tx.Ledger(a.user)) {
        coins += row.value;
        json data = json::parse(row.data);
        if (row.type == "trophy") trophies += static_cast<std::int64_t>(data["trophies"].size());
        if (row.type == "freecoins") ++free;
        if (row.type == "room") {
          points = std::max<std::int64_t>(0, points + data["race_points"].get<std::int64_t>());
          EXPECT_EQ(points, data["total_points"]);
        }
      }
      for (const auto& row : tx.FuelLedger(a.user)) fuel += row.value;
      std::int64_t tally = 0;
      for (const auto& t : tx.Trophies(a.user)) tally += t.earned;
      EXPECT_EQ(u->coins, coins) << "player " << a.user;
      EXPECT_EQ(u->fuel, fuel) << "player " << a.user;
      EXPECT_EQ(tally, trophies) << "player " << a.user;
      EXPECT_EQ(u->trophy_total, trophies) << "player " << a.user;
      EXPECT_EQ(u->points, points) << "player " << a.user;
      if (a.best_ms) {
        auto best = tx.Best(a.user, 1);
        ASSERT_TRUE(best) << "acknowledged race of " << a.user << " is missing";
        EXPECT_LE(best->time_ms, a.best_ms);
      }
      if (a.decal) {
        EXPECT_TRUE(tx.Owns(a.user, "decal", 8)) << "acknowledged unlock of " << a.user;
      }
      EXPECT_GE(free, a.free_coins);
      EXPECT_GE(static_cast<int>(tx.FuelLedger(a.user).size()), a.fuel_changes + 1);
      if (a.room) {
        bool closed = false;
        for (const auto& m : tx.Members(a.room, false))
          if (m.user == a.user) closed = !m.open && !m.result.empty();
        EXPECT_TRUE(closed) << "room " << a.room << " of " << a.user;
      }
    }
  });
  EXPECT_GT(checked, 0);
}

class Reliability : public ::testing::TestWithParam<TestDatabase::Kind> {
 protected:
  void SetUp() override {
    db_ = TestDatabase::Create(GetParam());
    if (!db_) GTEST_SKIP() << "REDIRAR_TEST_PG_URL is not set: PostgreSQL reliability tests skipped";
  }

  std::unique_ptr<ServerProcess> Start() {
    return std::make_unique<ServerProcess>(REDIRAR_SERVER_BINARY, db_->url(), REDIRAR_SERVER_CONTENT, LoadArgs());
  }

  void CheckStore(const std::vector<Acknowledged>& acks) { Tests::CheckStore(db_->url(), acks); }

  std::unique_ptr<TestDatabase> db_;
};

TEST_P(Reliability, LoadOfSeveralHundredPlayersLeavesEveryLedgerBalanced) {
  bool pg = GetParam() == TestDatabase::Kind::PostgreSQL;
  auto a = Start();
  auto b = pg ? Start() : nullptr;
  LoadOptions options;
  options.servers = {a.get()};
  if (b) options.servers.push_back(b.get());
  options.deadline = Clock::now() + std::chrono::seconds(EnvInt("REDIRAR_LOAD_SECONDS", 60));
  LoadStats stats;
  auto start = Clock::now();
  auto acks = Play(EnvInt("REDIRAR_LOAD_PLAYERS", 300), EnvInt("REDIRAR_LOAD_THREADS", 48), options, stats);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%s, %zu server process(es):\n%s", Server::Store::KindName(GetParam()), options.servers.size(),
              stats.Table(seconds).c_str());
  EXPECT_EQ(stats.server_errors.load(), 0);
  EXPECT_EQ(stats.no_reply.load(), 0);
  int in_rooms = 0;
  for (const auto& ack : acks) {
    in_rooms += ack.room != 0;
    if (ack.room) {
      EXPECT_TRUE(ack.room_time) << "player " << ack.user << "'s room lap is one the car can drive";
    }
  }
  EXPECT_GT(in_rooms, 0);
  CheckStore(acks);
}

TEST_P(Reliability, AProcessKilledMidLoadLosesNoAcknowledgedWrite) {
  auto a = Start();
  auto b = GetParam() == TestDatabase::Kind::PostgreSQL ? Start() : nullptr;
  LoadOptions options;
  options.servers = {a.get()};
  if (b) options.servers.push_back(b.get());
  options.deadline = Clock::now() + std::chrono::seconds(40);
  options.request_attempts = 40;  // the game retries; so does this player while the process is down
  LoadStats stats;
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    a->Kill();
    // Sessions spend whole seconds waiting on room windows: stay down until a player has
    // actually met the dead process, so the restart always follows lost connections.
    // Room laps are as long as real ones, so that can be most of a window.
    const auto until = Clock::now() + std::chrono::seconds(90);
    while (stats.no_reply.load() == 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a->Restart();
  });
  auto acks = Play(EnvInt("REDIRAR_KILL_PLAYERS", 80), 24, options, stats);
  killer.join();
  EXPECT_GT(stats.no_reply.load(), 0) << "the kill came after the load";
  EXPECT_EQ(stats.server_errors.load(), 0);
  CheckStore(acks);
}

// The scale-out set as scripts/scaleout starts it: nginx in front of two
// server processes on a private PostgreSQL. One process is killed mid-load and
// never comes back; nginx carries the rest of the load on the other.
class ScaleOut : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/sbin/nginx", X_OK) != 0) GTEST_SKIP() << "nginx is not installed (scripts/bootstrap)";
    dir_ = fmt::format("/tmp/redirar-scaleout-test-{}", getpid());
    setenv("REDIRAR_SCALEOUT_DIR", dir_.c_str(), 1);
    setenv("REDIRAR_SCALEOUT_PORT", std::to_string(Server::Testing::FreePort()).c_str(), 1);
    setenv("REDIRAR_SCALEOUT_API_USER", "game", 1);
    // Every simulated player comes from 127.0.0.1.
    setenv("REDIRAR_SCALEOUT_RATE", "100000", 1);
    setenv("REDIRAR_SCALEOUT_BURST", "100000", 1);
    setenv("REDIRAR_SERVER_BIN", REDIRAR_SERVER_BINARY, 1);
    setenv("REDIRAR_SERVER_CONTENT", REDIRAR_SERVER_CONTENT, 1);
    unsetenv("REDIRAR_SCALEOUT_STORE");
    // The script runs the processes without their own rate limit: nginx limits each address.
    std::vector<std::string> args{"start", "--"};
    for (const auto& a : RoomArgs()) args.push_back(a);
    args.insert(args.end(), {"--tracks", Server::Testing::TracksDirectory()});
    started_ = true;  // a half-started set is stopped all the same
    std::string out;
    ASSERT_EQ(Server::Testing::RunCommand(REDIRAR_SCALEOUT_SCRIPT, args, &out), 0) << out;
    std::ifstream env(dir_ + "/scaleout.env");
    for (std::string line; std::getline(env, line);)
      if (auto eq = line.find('='); eq != std::string::npos) env_[line.substr(0, eq)] = line.substr(eq + 1);
    std::ifstream(env_["API_PASSWORD_FILE"]) >> password_;
    ASSERT_FALSE(password_.empty());
  }
  void TearDown() override {
    if (started_) Server::Testing::RunCommand(REDIRAR_SCALEOUT_SCRIPT, {"stop"});
  }

  std::unique_ptr<httplib::SSLClient> Front() {
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", std::stoi(env_["PORT"]));
    c->set_ca_cert_path(env_["CA"].c_str());
    c->enable_server_certificate_verification(true);
    c->set_basic_auth(env_["API_USER"].c_str(), password_.c_str());
    c->set_connection_timeout(5, 0);
    return c;
  }

  static int Served(const std::string& log) {
    std::ifstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find("\"route\":\"POST /finishedraces\"") != std::string::npos;
    return n;
  }

  std::string dir_, password_;
  std::map<std::string, std::string> env_;
  bool started_ = false;
};

TEST_F(ScaleOut, OneProcessKilledBehindNginxLosesNoAcknowledgedWrite) {
  LoadOptions options;
  options.front = [this] { return Front(); };
  options.deadline = Clock::now() + std::chrono::seconds(20);
  options.request_attempts = 40;
  LoadStats stats;
  std::size_t before_kill = 0;
  int served_before_kill = 0;
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    served_before_kill = Served(env_["SERVER_1_LOG"]);
    before_kill = stats.Requests();
    kill(std::stoi(env_["SERVER_1_PID"]), SIGKILL);
  });
  auto start = Clock::now();
  auto acks = Play(60, 24, options, stats);
  killer.join();
  std::printf("through nginx, one of two processes killed:\n%s",
              stats.Table(std::chrono::duration<double>(Clock::now() - start).count()).c_str());
  EXPECT_GT(served_before_kill, 0) << "nginx never sent an upload to the process it then lost";
  EXPECT_GT(before_kill, 0u) << "the kill came before the load";
  EXPECT_GT(stats.Requests(), before_kill + 100) << "the load stopped with the process";
  EXPECT_GT(Served(env_["SERVER_2_LOG"]), 0);
  EXPECT_EQ(stats.server_errors.load(), 0);
  CheckStore(env_["STORE"], acks);
}

INSTANTIATE_TEST_SUITE_P(Stores, Reliability,
                         ::testing::Values(TestDatabase::Kind::SQLite, TestDatabase::Kind::PostgreSQL),
                         [](const auto& info) { return std::string(Server::Store::KindName(info.param)); });

}  // namespace
}  // namespace Redirar::Tests
