#pragma once
// Owns every running routine and resumes those whose wait is over, once per frame.
// Stopping a routine from inside itself is safe: its frames are freed once it has
// suspended again.
#include <memory>
#include <vector>

#include "engine/routine.h"
#include "engine/time.h"

namespace engine {

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait.
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(const RoutineHandle& handle);
  void StopAll(const Component* owner);
  void ResumeDue();

  bool IsRunning(std::uint64_t id) const;
  std::size_t Count() const;
  const Time& Clock() const { return clock_; }

 private:
  bool Due(const RoutineTask& task) const;
  void Run(RoutineTask& task);
  void Sweep();

  const Time& clock_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::uint64_t lastId_ = 0;
  int resuming_ = 0;
};

}  // namespace engine
