// The bounded pool that runs the route handlers which may wait on the store, so
// that an I/O thread never does.
//
// A request's hand-off is the cost that matters here: a worker that went to sleep
// must be woken, and that wake-up costs as much as a small route. So a worker that
// finds the queue empty first spins for a moment, and Post wakes a sleeper only when
// the spinners cannot take what is queued. At most kSpinners spin at a time: the I/O
// threads need the cores more than idle workers do.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Redirar::Server::Http {

class HandlerPool {
 public:
  static constexpr int kSpinners = 2;

  explicit HandlerPool(int workers);
  ~HandlerPool() { Join(); }
  HandlerPool(const HandlerPool&) = delete;
  HandlerPool& operator=(const HandlerPool&) = delete;

  // Runs `task` on a worker, after every task posted before it has started.
  void Post(std::function<void()> task);
  // Runs what is queued, then ends the workers; Post must not be called after it.
  void Join();
  // Whether the calling thread is one of a pool's workers.
  static bool OnWorker();

 private:
  void Work();
  bool Take(std::function<void()>& task);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::atomic<std::size_t> queued_{0};  // queue_.size(), for the spinners to read without the lock
  std::atomic<int> spinning_{0};
  int sleeping_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace Redirar::Server::Http
