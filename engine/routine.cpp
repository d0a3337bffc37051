/*
 * Links nested coroutines into one task and parks them on waits. Awaiting a routine makes the
 * child the task's current frame and jumps into it; when the child ends, control returns to its
 * parent, while an outermost routine marks the task finished. Stop requests are checked where a
 * routine could otherwise go on without parking: at nested calls, their returns and conditions.
 */
#include "engine/routine.h"

#include "engine/routine_scheduler.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  // Destroying a frame also destroys the Routine objects held in it, so nested frames go with
  // their parent.
  if (handle_) handle_.destroy();
}

namespace {
// Stopped while it ran: it stays where it is now until the scheduler frees it.
bool Stopped(const RoutineTask* task) { return task && task->stopRequested; }
}  // namespace

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& promise = h.promise();
  if (promise.parent) {
    if (promise.task) promise.task->current = promise.parent;
    // The no-op handle gives control back to whoever resumed the task, leaving the parent
    // suspended at its co_await.
    if (Stopped(promise.task)) return std::noop_coroutine();
    return promise.parent;
  }
  if (promise.task) promise.task->finished = true;
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
  if (Stopped(caller.promise().task)) return std::noop_coroutine();
  auto& child = handle_.promise();
  // Set before the child runs, since its own waits park through this task.
  child.task = caller.promise().task;
  child.parent = caller;
  if (child.task) child.task->current = handle_;
  return handle_;
}

void Routine::await_resume() {
  // An empty routine counts as ready and gets here with no handle.
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

namespace detail {
void Park(Routine::Handle h, RoutineWait wait) {
  RoutineTask* task = h.promise().task;
  task->current = h;
  task->wait = std::move(wait);
}
RoutineScheduler& SchedulerOf(Routine::Handle h) { return *h.promise().task->scheduler; }
}  // namespace detail

namespace {
// Parks `h` until a frame after this one and, for timed waits, until `clock` reaches `until`.
void ParkFromThisFrame(Routine::Handle h, RoutineWait::Kind kind, double until = 0) {
  RoutineWait wait;
  wait.kind = kind;
  wait.frame = detail::SchedulerOf(h).Clock().frameCount;
  wait.until = until;
  detail::Park(h, std::move(wait));
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) { ParkFromThisFrame(h, RoutineWait::Kind::NextFrame); }

void WaitSeconds::await_suspend(Routine::Handle h) {
  // At game time 2.0, WaitSeconds(0.5) stores 2.5.
  ParkFromThisFrame(h, RoutineWait::Kind::GameTime, detail::SchedulerOf(h).Clock().time + seconds);
}

void WaitRealSeconds::await_suspend(Routine::Handle h) {
  ParkFromThisFrame(h, RoutineWait::Kind::RealTime, detail::SchedulerOf(h).Clock().realtimeSinceStartup + seconds);
}

bool WaitUntil::await_suspend(Routine::Handle h) {
  // The stop test comes first, so a condition that may read a destroyed owner is not called.
  // Returning false resumes the routine at once.
  if (!Stopped(h.promise().task) && condition()) return false;
  RoutineWait wait;
  wait.kind = RoutineWait::Kind::Condition;
  wait.condition = condition;
  detail::Park(h, std::move(wait));
  return true;
}

bool RoutineHandle::Running() const { return scheduler_ && scheduler_->IsRunning(id_); }

}  // namespace engine
