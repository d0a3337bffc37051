// Keeps a process's rank index caught up with a shared store on a thread of its
// own, so that the requests that read ranks need no catch-up query of their own
// (see the staleness bound in rank_sync.h). One short read transaction every
// `every`; a failed one is simply tried again at the next tick, and meanwhile
// readers whose bound has run out catch up themselves.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "store/rank_sync.h"
#include "store/sql.h"

namespace Redirar::Server::Store {

class RankFollower {
 public:
  RankFollower(SqlDatabase& db, RankSync& ranks, std::chrono::milliseconds every);
  ~RankFollower();
  RankFollower(const RankFollower&) = delete;
  RankFollower& operator=(const RankFollower&) = delete;

 private:
  void Run();

  SqlDatabase& db_;
  RankSync& ranks_;
  std::chrono::milliseconds every_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace Redirar::Server::Store
