#pragma once
// Multi-frame routines on C++20 coroutines.
//
//   engine::Routine Countdown(int n) {
//     for (; n > 0; --n) co_await engine::WaitSeconds(1);   // game time
//     co_await engine::NextFrame();
//     co_await engine::WaitUntil([&] { return ready; });
//     co_await Fade();                                       // nested routine
//   }
//   component.StartRoutine(Countdown(3));
//
// A routine belongs to the component that started it and the engine resumes it after
// the frame updates. It ends when it returns, when it is stopped, or when its owner is
// destroyed or its object deactivated; its frames (and nested routines) are freed then.
// A routine stopped while it runs (by itself, or by its owner going) runs on only to its
// next co_await, which never goes on: not even a wait that already holds or a nested
// routine, so nothing after it touches an owner that may be gone.
// A routine that throws is logged and ends; the game goes on.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineTask;

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> parent;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine runs it nested: the caller resumes when it finishes, and an
  // exception it throws comes out of the co_await.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle caller) noexcept;
  void await_resume();

  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// What a suspended routine waits for. The scheduler checks it once per frame.
struct RoutineWait {
  enum class Kind { None, NextFrame, GameTime, RealTime, Condition };
  Kind kind = Kind::None;
  std::uint64_t frame = 0;  // NextFrame: resume on a frame after this one
  double until = 0;         // GameTime / RealTime: resume once the clock reaches this
  std::function<bool()> condition;
};

struct RoutineTask {
  std::uint64_t id = 0;
  Component* owner = nullptr;
  Routine::Handle root;
  std::coroutine_handle<> current;
  RoutineWait wait;
  RoutineScheduler* scheduler = nullptr;
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
};

namespace detail {
// Records what the awaiting routine waits for and parks it.
void Park(Routine::Handle h, RoutineWait wait);
RoutineScheduler& SchedulerOf(Routine::Handle h);
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Seconds of game time: scaled by the time scale, so a pause holds it.
struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Seconds of real time: runs on while the game is paused.
struct WaitRealSeconds {
  double seconds;
  explicit WaitRealSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Our compiler (GCC 12) destroys a lambda made inside a co_await expression twice, so
// a condition written in place there may own nothing that a destructor frees: capture
// references, pointers and plain values, or name the condition before the co_await
// (`auto ready = [flag] { ... }; co_await WaitUntil(ready);`).
template <class F>
concept ConditionSafeInPlace = std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;

// A condition that already holds goes straight on, without waiting a frame.
struct WaitUntil {
  std::function<bool()> condition;
  template <class F>
    requires ConditionSafeInPlace<F>
  explicit WaitUntil(F&& c) : condition(std::forward<F>(c)) {}
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// A flag that a callback sets and a routine waits for. Copies share the flag, so a
// callback may hold one after the routine that waited on it is gone.
class Flag {
 public:
  Flag() : set_(std::make_shared<bool>(false)) {}
  void Set() const { *set_ = true; }
  void Reset() const { *set_ = false; }
  bool IsSet() const { return *set_; }

 private:
  std::shared_ptr<bool> set_;
};

inline WaitUntil WaitFor(Flag flag) {
  auto isSet = [flag] { return flag.IsSet(); };
  return WaitUntil(isSet);
}

// A started routine; empty after it ended. Cheap to copy.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(RoutineScheduler* scheduler, std::uint64_t id) : scheduler_(scheduler), id_(id) {}
  bool Running() const;
  std::uint64_t Id() const { return id_; }

 private:
  friend class RoutineScheduler;
  RoutineScheduler* scheduler_ = nullptr;
  std::uint64_t id_ = 0;
};

}  // namespace engine
