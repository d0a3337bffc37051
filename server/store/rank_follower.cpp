#include "store/rank_follower.h"

#include <exception>

namespace Redirar::Server::Store {

RankFollower::RankFollower(SqlDatabase& db, RankSync& ranks, std::chrono::milliseconds every)
    : db_(db), ranks_(ranks), every_(every), thread_([this] { Run(); }) {}

RankFollower::~RankFollower() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void RankFollower::Run() {
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, every_, [this] { return stop_; })) {
    lock.unlock();
    try {
      db_.Transact(false, [&](SqlTransaction& tx) { ranks_.CatchUp(tx, true); });
    } catch (const std::exception&) {
      // The database is away; requests past the bound catch up on their own.
    }
    lock.lock();
  }
}

}  // namespace Redirar::Server::Store
