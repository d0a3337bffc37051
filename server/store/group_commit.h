// One writer at a time for a database whose writers queue behind one lock
// anyway (SQLite), so that many requests share one commit and its fsync.
//
// Request threads hand their transaction body to `Run`. When nobody is
// writing, the calling thread leads: it takes whatever has queued up (at most
// `max_batch`, its own request among them), opens one transaction and runs
// each body in a savepoint of its own, in queue order: a body reads what the
// bodies before it wrote and nothing of the ones after. A body that throws is
// rolled back to its savepoint and gets its exception back; the others go on.
// Then one COMMIT makes the batch durable, and only after it does any `Run` of
// the batch return. Requests that queued meanwhile wait; once the leader's own
// request is answered, the first of them leads the next batch. A lone request
// thus writes on its own thread, with no hand-over at all.
//
// Should the batch's transaction itself fail, no body of it is answered as
// done: the body whose statement ended the transaction gets its error, and the
// rest run again in the next batch (a body may run more than once, as with any
// retried transaction; it keeps no effect of an earlier attempt).
#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

#include "store/sql.h"

namespace Redirar::Server::Store {

class GroupCommit {
 public:
  using Body = std::function<void(SqlTransaction&)>;

  // `begin` runs at the start of every batch's transaction, before any body.
  GroupCommit(SqlDatabase& db, Body begin, std::size_t max_batch = 64);
  ~GroupCommit();
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  // Runs body in the next batch and returns once that batch is committed;
  // rethrows what body threw, or the error that kept the batch from committing.
  void Run(const Body& body);

  // Batches committed so far, and requests waiting for the next one.
  std::size_t batches() const;
  std::size_t waiting() const;

 private:
  struct Pending;
  void Lead(Pending& self);
  void RunBatch(std::deque<Pending*>& batch, Pending& leader);

  SqlDatabase& db_;
  Body begin_;
  std::size_t max_batch_;
  mutable std::mutex mutex_;
  std::deque<Pending*> queue_;
  std::size_t batches_ = 0;
  bool writing_ = false;  // a leader is running batches
};

}  // namespace Redirar::Server::Store
