// The handler pool's hand-off: a task posted while every worker spins, sleeps or is
// busy still runs, exactly once and on a worker, and Join runs what is queued.
#include "http/handler_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace Redirar::Server::Http {
namespace {

using namespace std::chrono_literals;

TEST(ConnectionHandlerPool, EveryTaskPostedRunsOnceOnAWorkerWhetherTheWorkersSpinOrSleep) {
  struct Case {
    int workers;
    int posters;
    int tasks;  // from each poster
    std::chrono::microseconds pause_every_16;  // long pauses let the spinners fall asleep
  };
  for (const Case c : {Case{1, 1, 2000, 0us}, Case{2, 8, 3000, 0us}, Case{16, 8, 1000, 200us}, Case{3, 4, 500, 1000us}}) {
    const int total = c.posters * c.tasks;
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(total));
    std::atomic<int> off_worker{0};
    std::atomic<int> done{0};
    HandlerPool pool(c.workers);
    std::vector<std::thread> posters;
    for (int p = 0; p < c.posters; ++p)
      posters.emplace_back([&, p] {
        for (int i = 0; i < c.tasks; ++i) {
          const int id = p * c.tasks + i;
          pool.Post([&, id] {
            if (!HandlerPool::OnWorker()) ++off_worker;
            ++runs[static_cast<std::size_t>(id)];
            ++done;
          });
          if (i % 16 == 15 && c.pause_every_16.count() > 0) std::this_thread::sleep_for(c.pause_every_16);
        }
      });
    for (auto& t : posters) t.join();
    // Without Join: a task left in the queue with every worker asleep would stay there.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (done < total && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(done.load(), total) << c.workers << " workers, " << c.posters << " posters";
    pool.Join();
    int wrong = 0;
    for (const auto& r : runs) wrong += r != 1;
    EXPECT_EQ(wrong, 0) << c.workers << " workers, " << c.posters << " posters";
    EXPECT_EQ(off_worker.load(), 0);
    EXPECT_FALSE(HandlerPool::OnWorker());
  }
}

TEST(ConnectionHandlerPool, JoinRunsWhatIsQueuedBeforeTheWorkersEnd) {
  std::atomic<int> ran{0};
  {
    HandlerPool pool(1);
    pool.Post([] { std::this_thread::sleep_for(20ms); });
    for (int i = 0; i < 100; ++i) pool.Post([&] { ++ran; });
    pool.Join();
    EXPECT_EQ(ran.load(), 100);
  }
  EXPECT_EQ(ran.load(), 100);
}

}  // namespace
}  // namespace Redirar::Server::Http
