// Group commit on SQLite: requests that share a batch stay one transaction each.
#include "store/group_commit.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "store/migrations.h"
#include "store/store.h"
#include "store/test_database.h"

namespace Redirar::Server::Store {
namespace {

using namespace std::chrono_literals;

class GroupCommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = TestDatabase::Create(TestDatabase::Kind::SQLite);
    sql_ = OpenDatabase(db_->url(), 3);
    sql_->Transact(true, [&](SqlTransaction& tx) {
      sql_->ExecScript(tx, "CREATE TABLE rows (id BIGINT PRIMARY KEY, body BIGINT NOT NULL)");
    });
  }

  std::set<std::int64_t> Committed() {
    std::set<std::int64_t> ids;
    sql_->Transact(false, [&](SqlTransaction& tx) {
      for (const Row& r : tx.Query("SELECT body FROM rows")) ids.insert(r.Int(0));
    });
    return ids;
  }

  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<SqlDatabase> sql_;
};

// Body 0 holds the writer until every other request has queued, so bodies 1..9
// share one batch. Body 4 throws after writing and body 7 breaks a unique key:
// each is rolled back alone and gets its own error; the rest commit, and every
// body saw exactly the committed writes of the bodies that ran before it.
TEST_F(GroupCommitTest, AFailingRequestRollsBackAloneAndTheBatchCommitsOnce) {
  constexpr int kRequests = 10;
  GroupCommit writer(*sql_, [](SqlTransaction&) {});
  std::atomic<bool> started{false};
  std::vector<int> order;                 // bodies in the order they ran (writer thread only)
  std::vector<std::set<std::int64_t>> seen(kRequests);
  std::vector<std::string> errors(kRequests);
  auto body = [&](int i) {
    return [&, i](SqlTransaction& tx) {
      if (i == 0) {
        started = true;
        while (writer.waiting() < kRequests - 1) std::this_thread::sleep_for(1ms);
      }
      for (const Row& r : tx.Query("SELECT body FROM rows")) seen[i].insert(r.Int(0));
      order.push_back(i);
      tx.Query("INSERT INTO rows (id, body) VALUES ($1, $2)", {std::int64_t{i == 7 ? 1 : i + 1}, std::int64_t{i}});
      if (i == 4) throw std::runtime_error("refused after writing");
    };
  };
  std::vector<std::thread> threads;
  threads.emplace_back([&] { writer.Run(body(0)); });
  while (!started.load()) std::this_thread::sleep_for(1ms);
  for (int i = 1; i < kRequests; ++i)
    threads.emplace_back([&, i] {
      try {
        writer.Run(body(i));
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  for (auto& t : threads) t.join();

  EXPECT_EQ(writer.batches(), 2u);
  EXPECT_EQ(errors[4], "refused after writing");
  EXPECT_EQ(errors[7].find("sqlite: step: UNIQUE"), 0u) << errors[7];
  std::set<std::int64_t> expected;
  for (int i = 0; i < kRequests; ++i) {
    if (i == 4 || i == 7) continue;
    EXPECT_EQ(errors[i], "") << i;
    expected.insert(i);
  }
  EXPECT_EQ(Committed(), expected);
  std::set<std::int64_t> before;
  for (int i : order) {
    EXPECT_EQ(seen[i], before) << "body " << i;
    if (i != 4 && i != 7) before.insert(i);
  }
}

// A body that starts another write would wait for its own batch forever; it
// gets an error instead, and its batch goes on.
TEST_F(GroupCommitTest, AWriteStartedInsideAWriteIsRefused) {
  GroupCommit writer(*sql_, [](SqlTransaction&) {});
  EXPECT_THROW(writer.Run([&](SqlTransaction&) { writer.Run([](SqlTransaction&) {}); }), std::logic_error);
  writer.Run([](SqlTransaction& tx) { tx.Query("INSERT INTO rows (id, body) VALUES (1, 1)"); });
  EXPECT_EQ(Committed(), (std::set<std::int64_t>{1}));
}

// Two players' new bests in one batch: the later request ranks against the
// earlier one's time, a rolled-back time counts for nobody, and after the
// commit the index and a fresh process agree.
TEST(GroupCommitStore, RequestsOfOneBatchRankAgainstEachOthersTimes) {
  auto db = TestDatabase::Create(TestDatabase::Kind::SQLite);
  auto store = Store::Open(db->url(), 3);
  store->Migrate();
  std::vector<std::int64_t> users;
  for (int i = 0; i < 4; ++i)
    store->Write([&](StoreTx& tx) {
      users.push_back(tx.InsertUser({"", "d" + std::to_string(i), "p" + std::to_string(i), 1, "", 0, 0, 0}));
    });
  auto set_time = [&](StoreTx& tx, std::size_t u, std::int64_t ms) {
    return tx.ReplaceBest({0, users[u], 1, 1, ms, "[]", "", 0});
  };
  store->Write([&](StoreTx& tx) { set_time(tx, 0, 50000); });

  std::atomic<bool> release{false};
  std::atomic<int> ran{0};
  int b_at = 0, c_at = 0;
  std::int64_t rank_b = 0, rank_c = 0;
  std::thread hold([&] {
    store->Write([&](StoreTx&) {
      while (!release.load()) std::this_thread::sleep_for(1ms);
    });
  });
  std::this_thread::sleep_for(20ms);
  std::thread a([&] {
    EXPECT_THROW(store->Write([&](StoreTx& tx) {
      set_time(tx, 1, 10000);
      throw std::runtime_error("lap refused");
    }),
                 std::runtime_error);
  });
  std::thread b([&] {
    store->Write([&](StoreTx& tx) {
      b_at = ++ran;
      std::int64_t seq = set_time(tx, 2, 40000);
      rank_b = tx.WorldRank({seq, users[2], 1, 1, 40000, "", "", 0});
    });
  });
  std::thread c([&] {
    store->Write([&](StoreTx& tx) {
      c_at = ++ran;
      std::int64_t seq = set_time(tx, 3, 45000);
      rank_c = tx.WorldRank({seq, users[3], 1, 1, 45000, "", "", 0});
    });
  });
  std::this_thread::sleep_for(50ms);
  release = true;
  for (auto* t : {&hold, &a, &b, &c}) t->join();
  // b and c ran in either order; each ranks against what ran before it.
  EXPECT_EQ(rank_b, 1);
  EXPECT_EQ(rank_c, b_at < c_at ? 2 : 1);
  auto ranks_of = [&](Store& s) {
    std::vector<std::int64_t> out;
    s.Read([&](StoreTx& tx) {
      for (std::size_t u : {0u, 2u, 3u}) out.push_back(tx.WorldRank(*tx.Best(users[u], 1)));
      EXPECT_FALSE(tx.Best(users[1], 1));
      EXPECT_EQ(tx.WorldRecord(1), 40000);
    });
    return out;
  };
  std::vector<std::int64_t> expected{3, 1, 2};
  EXPECT_EQ(ranks_of(*store), expected);
  auto fresh = Store::Open(db->url(), 2);
  EXPECT_EQ(ranks_of(*fresh), expected);
}

// A server process killed with batches in flight: every write it acknowledged
// is in the file afterwards. The child acknowledges through a pipe only after
// Write returned, as a route replies only then.
TEST(GroupCommitStore, AKillMidBatchLosesNoAcknowledgedWrite) {
  auto db = TestDatabase::Create(TestDatabase::Kind::SQLite);
  Store::Open(db->url(), 1)->Migrate();
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    auto store = Store::Open(db->url(), 4);
    std::vector<std::thread> writers;
    for (int t = 0; t < 32; ++t)
      writers.emplace_back([&, t] {
        for (int i = 0;; ++i) {
          std::string device = std::to_string(t) + "-" + std::to_string(i);
          store->Write([&](StoreTx& tx) { tx.InsertUser({"", device, "n" + device, 1, "", 0, 0, 0}); });
          std::string line = device + "\n";
          if (write(pipe_fds[1], line.data(), line.size()) < 0) _exit(1);
        }
      });
    for (auto& w : writers) w.join();
    _exit(0);
  }
  close(pipe_fds[1]);
  FILE* acks = fdopen(pipe_fds[0], "r");
  std::vector<std::string> acknowledged;
  char line[64];
  while (acknowledged.size() < 600 && std::fgets(line, sizeof line, acks)) {
    std::string s(line);
    s.pop_back();
    acknowledged.push_back(s);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // What was in the pipe when the child died was acknowledged too.
  while (std::fgets(line, sizeof line, acks)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') acknowledged.push_back(s.substr(0, s.size() - 1));
  }
  std::fclose(acks);
  ASSERT_GE(acknowledged.size(), 600u);

  auto store = Store::Open(db->url(), 1);
  std::size_t missing = 0;
  store->Read([&](StoreTx& tx) {
    for (const std::string& device : acknowledged) missing += tx.UserByDevice(device) ? 0 : 1;
  });
  EXPECT_EQ(missing, 0u);
}

}  // namespace
}  // namespace Redirar::Server::Store
