#include "store/group_commit.h"

#include <semaphore>
#include <stdexcept>
#include <vector>

namespace Redirar::Server::Store {

// Each waiter has a semaphore of its own. The writer wakes only the first
// request of a committed batch; each woken request wakes the next one, so the
// writer goes on to the next batch instead of making 64 wake-up calls.
struct GroupCommit::Pending {
  const Body* body = nullptr;
  std::exception_ptr error;
  Pending* wakes = nullptr;
  std::binary_semaphore answered{0};
};

GroupCommit::GroupCommit(SqlDatabase& db, Body begin, std::size_t max_batch)
    : db_(db), begin_(std::move(begin)), max_batch_(max_batch == 0 ? 1 : max_batch), writer_([this] { Loop(); }) {}

GroupCommit::~GroupCommit() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  queued_.notify_all();
  writer_.join();
}

void GroupCommit::Run(const Body& body) {
  // The writer would wait for itself: a body must not start another write.
  if (std::this_thread::get_id() == writer_.get_id()) throw std::logic_error("a write started inside a write");
  Pending p;
  p.body = &body;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(&p);
  }
  queued_.notify_one();
  p.answered.acquire();
  if (p.wakes) p.wakes->answered.release();
  if (p.error) std::rethrow_exception(p.error);
}

std::size_t GroupCommit::batches() const {
  std::lock_guard lock(mutex_);
  return batches_;
}

std::size_t GroupCommit::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void GroupCommit::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nobody is left waiting
    std::deque<Pending*> batch;
    while (!queue_.empty() && batch.size() < max_batch_) {
      batch.push_back(queue_.front());
      queue_.pop_front();
    }
    lock.unlock();
    RunBatch(batch);
    lock.lock();
  }
}

void GroupCommit::RunBatch(std::deque<Pending*>& batch) {
  std::vector<std::exception_ptr> errors(batch.size());
  std::size_t ended_by = batch.size();  // the body whose failure ended the whole transaction
  std::exception_ptr batch_error;
  try {
    db_.Transact(true, [&](SqlTransaction& tx) {
      begin_(tx);
      for (std::size_t i = 0; i < batch.size(); ++i) {
        tx.Query("SAVEPOINT request");
        try {
          (*batch[i]->body)(tx);
        } catch (...) {
          errors[i] = std::current_exception();
          try {
            tx.Query("ROLLBACK TO request");
          } catch (...) {
            // Some failures (a full disk, an I/O error) end the transaction,
            // and with it the savepoints of the bodies before this one.
            ended_by = i;
            throw;
          }
        }
        tx.Query("RELEASE request");
      }
    });
  } catch (...) {
    batch_error = std::current_exception();
  }

  auto answer = [](Pending* p, std::exception_ptr e) {
    p->error = std::move(e);
    p->answered.release();  // p may be gone from here on
  };
  if (!batch_error) {
    {
      std::lock_guard lock(mutex_);
      ++batches_;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
      batch[i]->error = errors[i];
      batch[i]->wakes = i + 1 < batch.size() ? batch[i + 1] : nullptr;
    }
    batch.front()->answered.release();  // the batch's requests may be gone from here on
  } else if (ended_by < batch.size()) {
    {
      // The others never committed; they go first into the next batch, in their order.
      std::lock_guard lock(mutex_);
      for (std::size_t i = batch.size(); i-- > 0;)
        if (i != ended_by) queue_.push_front(batch[i]);
    }
    answer(batch[ended_by], errors[ended_by]);
  } else {
    for (Pending* p : batch) answer(p, batch_error);
  }
}

}  // namespace Redirar::Server::Store
