/*
 * Keeps the started routines and drives them: Start runs one to its first wait, and ResumeDue then
 * resumes those whose wait is over. Stopping only sets a flag; Sweep is the one place outside the
 * destructor that frees frames, and it holds back while a routine is running or a resume pass is
 * under way. Tasks are held by pointer, so references to them survive growth of the vector.
 */
#include "engine/routine_scheduler.h"

#include <spdlog/spdlog.h>

namespace engine {

namespace {
// Frame deltas are floats (0.02f is not 0.02), so a wait of whole seconds lands a hair
// short of its target; a microsecond is far below any frame and absorbs that.
constexpr double kClockTolerance = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
  for (auto& task : tasks_)
    if (task->root) task->root.destroy();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  auto task = std::make_unique<RoutineTask>();
  // Ids start at 1, so an empty handle, whose id is 0, matches no task.
  task->id = ++lastId_;
  task->owner = owner;
  task->scheduler = this;
  task->root = routine.Release();
  if (!task->root) return {};
  // Must be set before Run, since the first wait reaches the scheduler through this pointer.
  task->root.promise().task = task.get();
  task->current = task->root;
  RoutineTask& ref = *task;
  tasks_.push_back(std::move(task));
  Run(ref);
  // Built before Sweep, which frees the task at once if the routine has already ended.
  RoutineHandle handle(this, ref.id);
  Sweep();
  return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  for (auto& task : tasks_)
    if (task->id == handle.id_) task->stopRequested = true;
  Sweep();
}

void RoutineScheduler::StopAll(const Component* owner) {
  for (auto& task : tasks_)
    if (task->owner == owner) task->stopRequested = true;
  Sweep();
}

bool RoutineScheduler::IsRunning(std::uint64_t id) const {
  for (const auto& task : tasks_)
    if (task->id == id) return !task->finished && !task->stopRequested;
  return false;
}

std::size_t RoutineScheduler::Count() const {
  std::size_t n = 0;
  for (const auto& task : tasks_)
    if (!task->finished && !task->stopRequested) ++n;
  return n;
}

bool RoutineScheduler::Due(const RoutineTask& task) const {
  const RoutineWait& w = task.wait;
  switch (w.kind) {
    case RoutineWait::Kind::None:
      return true;
    case RoutineWait::Kind::NextFrame:
      return clock_.frameCount > w.frame;
    case RoutineWait::Kind::GameTime:
      return clock_.frameCount > w.frame && clock_.time + kClockTolerance >= w.until;
    case RoutineWait::Kind::RealTime:
      return clock_.frameCount > w.frame && clock_.realtimeSinceStartup + kClockTolerance >= w.until;
    case RoutineWait::Kind::Condition:
      return w.condition();
  }
  return true;
}

void RoutineScheduler::Run(RoutineTask& task) {
  // Cleared before resuming, because the routine records its next wait during the resume.
  task.wait = {};
  task.running = true;
  task.current.resume();
  task.running = false;
  // Only the root's error is left to log; a nested one was rethrown into its parent, which may
  // have caught it.
  if (task.finished && task.root.promise().error) {
    try {
      std::rethrow_exception(task.root.promise().error);
    } catch (const std::exception& e) {
      spdlog::error("A routine failed and was ended: {}", e.what());
    } catch (...) {
      spdlog::error("A routine failed and was ended");
    }
  }
}

void RoutineScheduler::ResumeDue() {
  ++resuming_;
  // Index loop: a resumed routine may start others, which land at the end.
  const std::size_t count = tasks_.size();
  for (std::size_t i = 0; i < count && i < tasks_.size(); ++i) {
    RoutineTask& task = *tasks_[i];
    if (task.finished || task.stopRequested || task.running) continue;
    if (Due(task)) Run(task);
  }
  --resuming_;
  Sweep();
}

void RoutineScheduler::Sweep() {
  // Erasing during a resume pass would shift the indexes ResumeDue is walking.
  if (resuming_ > 0) return;
  for (auto& task : tasks_) {
    if (task->running || !(task->finished || task->stopRequested)) continue;
    // Nested routines are held by objects inside their parent's frame, so destroying the root
    // frees them as well.
    if (task->root) task->root.destroy();
    task->root = {};
  }
  std::erase_if(tasks_, [](const auto& t) { return !t->root; });
}

}  // namespace engine
