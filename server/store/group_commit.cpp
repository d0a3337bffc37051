#include "store/group_commit.h"

#include <semaphore>
#include <stdexcept>
#include <vector>

namespace Redirar::Server::Store {
namespace {

// Set on the thread that is running a batch, whose bodies must not write again.
thread_local bool in_batch = false;

}  // namespace

// Each waiter has a semaphore of its own. A committed batch wakes only its
// first request; each woken request wakes the next one, so the leader goes on
// to the next batch instead of making 64 wake-up calls. A request woken with
// `lead` set has not been answered: it is the next leader.
struct GroupCommit::Pending {
  const Body* body = nullptr;
  std::exception_ptr error;
  bool answered = false;
  bool lead = false;
  Pending* wakes = nullptr;
  std::binary_semaphore woken{0};
};

GroupCommit::GroupCommit(SqlDatabase& db, Body begin, std::size_t max_batch)
    : db_(db), begin_(std::move(begin)), max_batch_(max_batch == 0 ? 1 : max_batch) {}

GroupCommit::~GroupCommit() = default;

void GroupCommit::Run(const Body& body) {
  // The leader would wait for itself: a body must not start another write.
  if (in_batch) throw std::logic_error("a write started inside a write");
  Pending p;
  p.body = &body;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(&p);
    // Nobody is writing: this request leads, with no hand-over to a thread
    // that would have to be woken first.
    if (!writing_) writing_ = p.lead = true;
  }
  if (!p.lead) {
    p.woken.acquire();
    if (p.wakes) p.wakes->woken.release();
  }
  if (p.lead) Lead(p);
  if (p.error) std::rethrow_exception(p.error);
}

void GroupCommit::Lead(Pending& self) {
  while (!self.answered) {
    std::deque<Pending*> batch;
    {
      std::lock_guard lock(mutex_);
      while (!queue_.empty() && batch.size() < max_batch_) {
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
    }
    in_batch = true;
    RunBatch(batch, self);
    in_batch = false;
  }
  // Whoever queued meanwhile leads next; else the next arrival does.
  Pending* next = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
      writing_ = false;
    } else {
      next = queue_.front();
      next->lead = true;
    }
  }
  if (next) next->woken.release();
}

std::size_t GroupCommit::batches() const {
  std::lock_guard lock(mutex_);
  return batches_;
}

std::size_t GroupCommit::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void GroupCommit::RunBatch(std::deque<Pending*>& batch, Pending& leader) {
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

  // Answers every request of the batch but the leader, which is not waiting,
  // through the chain of wake-ups; the requests may be gone once woken.
  auto answer = [&](std::vector<Pending*> answered) {
    Pending* first = nullptr;
    for (std::size_t i = answered.size(); i-- > 0;) {
      answered[i]->answered = true;
      if (answered[i] == &leader) continue;
      answered[i]->wakes = first;
      first = answered[i];
    }
    if (first) first->woken.release();
  };
  if (!batch_error) {
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i]->error = errors[i];
    {
      std::lock_guard lock(mutex_);
      ++batches_;
    }
    answer(std::vector<Pending*>(batch.begin(), batch.end()));
  } else if (ended_by < batch.size()) {
    {
      // The others never committed; they go first into the next batch, in their order.
      std::lock_guard lock(mutex_);
      for (std::size_t i = batch.size(); i-- > 0;)
        if (i != ended_by) queue_.push_front(batch[i]);
    }
    batch[ended_by]->error = errors[ended_by];
    answer({batch[ended_by]});
  } else {
    for (Pending* p : batch) p->error = batch_error;
    answer(std::vector<Pending*>(batch.begin(), batch.end()));
  }
}

}  // namespace Redirar::Server::Store
