#include "http/handler_pool.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Redirar::Server::Http {
namespace {

// Longer than the gap between two requests on a busy kept-alive connection, far
// shorter than a scheduler's time slice.
constexpr std::chrono::microseconds kSpin{50};

thread_local bool on_worker = false;

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

HandlerPool::HandlerPool(int workers) {
  for (int i = 0; i < std::max(1, workers); ++i) workers_.emplace_back([this] { Work(); });
}

bool HandlerPool::OnWorker() { return on_worker; }

void HandlerPool::Post(std::function<void()> task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    queued_.store(queue_.size(), std::memory_order_release);
    // A spinner that gives up takes this lock and looks at the queue before it sleeps,
    // so a task it is counted for here is never left waiting.
    wake = sleeping_ > 0 && queue_.size() > static_cast<std::size_t>(spinning_.load(std::memory_order_acquire));
  }
  // Outside the lock: the woken worker's first step is to take it.
  if (wake) wake_.notify_one();
}

void HandlerPool::Join() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& w : workers_) w.join();
  workers_.clear();
}

bool HandlerPool::Take(std::function<void()>& task) {
  if (queued_.load(std::memory_order_acquire) == 0) {
    if (spinning_.fetch_add(1, std::memory_order_acq_rel) < kSpinners) {
      const auto until = std::chrono::steady_clock::now() + kSpin;
      while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) Relax();
    }
    spinning_.fetch_sub(1, std::memory_order_acq_rel);
  }
  std::unique_lock lock(mutex_);
  ++sleeping_;
  wake_.wait(lock, [this] { return !queue_.empty() || stopping_; });
  --sleeping_;
  if (queue_.empty()) return false;
  task = std::move(queue_.front());
  queue_.pop_front();
  queued_.store(queue_.size(), std::memory_order_release);
  return true;
}

void HandlerPool::Work() {
  on_worker = true;
  std::function<void()> task;
  while (Take(task)) {
    task();
    task = nullptr;
  }
}

}  // namespace Redirar::Server::Http
