#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

class Host : public Component {};

struct RoutineFixture : ::testing::Test {
  std::vector<std::string> log;
  Engine engine;
  // Must stay after engine, which its initialiser uses.
  Host& host = engine.ActiveScene().CreateObject("host").AddComponent<Host>();

  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
};

TEST_F(RoutineFixture, EachKindOfWait) {
  bool ready = false;
  Flag replied;
  // A coroutine reaches a lambda's captures through the lambda object, not through a copy in its
  // own frame. The lambda therefore has to outlive the routine, which is why it is a named local
  // and not a temporary.
  auto routine = [&]() -> Routine {
    log.push_back("begin");
    co_await NextFrame();
    log.push_back("frame " + std::to_string(engine.time().frameCount));
    co_await WaitSeconds(0.5);
    log.push_back("game " + std::to_string(engine.time().frameCount));
    co_await WaitRealSeconds(0.3);
    log.push_back("real " + std::to_string(engine.time().frameCount));
    co_await WaitUntil([&] { return ready; });
    log.push_back("ready " + std::to_string(engine.time().frameCount));
    co_await WaitFor(replied);
    log.push_back("replied " + std::to_string(engine.time().frameCount));
  };
  RoutineHandle handle = host.StartRoutine(routine());
  EXPECT_THAT(log, ElementsAre("begin"));  // runs at once up to its first wait
  Frames(1);                               // frame 1
  engine.time().timeScale = 0;             // paused: game seconds stand still
  Frames(10);                              // frames 2..11
  EXPECT_THAT(log, ElementsAre("begin", "frame 1"));
  engine.time().timeScale = 1;
  // The wait began at game time 0.1, so it ends at 0.6. The paused frames add nothing, and five
  // frames of 0.1 s reach it at frame 16.
  Frames(5);  // frames 12..16: 0.5 s of game time since frame 1
  EXPECT_EQ(log.back(), "game 16");
  engine.time().timeScale = 0;  // real seconds run on while paused
  // The real wait began in frame 16, so 0.3 s ends it in frame 19.
  Frames(3);
  EXPECT_EQ(log.back(), "real 19");
  Frames(2);
  ready = true;
  Frames(1);
  EXPECT_EQ(log.back(), "ready 22");
  EXPECT_TRUE(handle.Running());
  replied.Set();
  Frames(1);
  EXPECT_EQ(log.back(), "replied 23");
  EXPECT_FALSE(handle.Running());
  EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(RoutineFixture, NestedRoutinesAndErrors) {
  auto inner = [&](std::string name) -> Routine {
    log.push_back(name + " in");
    co_await NextFrame();
    log.push_back(name + " out");
  };
  auto failing = [&]() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("lost the server");
  };
  auto outer = [&]() -> Routine {
    co_await inner("a");
    co_await inner("b");
    try {
      co_await failing();
    } catch (const std::exception& e) {
      log.push_back(std::string("caught ") + e.what());
    }
    co_await failing();  // uncaught: the routine ends, the game goes on
    log.push_back("never");
  };
  host.StartRoutine(outer());
  // The start logs "a in"; frame 1 "a out" and "b in"; frame 2 "b out"; frame 3 catches the first
  // failure and starts the second, which ends the routine in frame 4.
  Frames(5);
  EXPECT_THAT(log, ElementsAre("a in", "a out", "b in", "b out", "caught lost the server"));
  EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(RoutineFixture, StopRestartAndOwnerDestruction) {
  int ticks = 0;
  auto ticker = [&]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  };
  RoutineHandle first = host.StartRoutine(ticker());
  Frames(3);
  // One tick from the start itself, then one for each of the three frames.
  EXPECT_EQ(ticks, 4);
  host.StopRoutine(first);
  Frames(3);
  EXPECT_EQ(ticks, 4);
  RoutineHandle again = host.StartRoutine(ticker());  // restart from the top
  EXPECT_EQ(ticks, 5);
  // A routine may stop itself; its frame is freed once it has suspended.
  auto selfStopping = [&]() -> Routine {
    // This also ends the restarted ticker, which has the same owner. The calling routine is still
    // running, so it is only flagged until it suspends.
    host.StopAllRoutines();
    log.push_back("stopped myself");
    co_await NextFrame();
    log.push_back("never");
  };
  host.StartRoutine(selfStopping());
  Frames(2);
  EXPECT_EQ(ticks, 5);
  EXPECT_FALSE(again.Running());
  EXPECT_THAT(log, ElementsAre("stopped myself"));

  host.StartRoutine(ticker());
  host.gameObject().SetActive(false);  // deactivating ends its routines
  Frames(2);
  EXPECT_EQ(ticks, 6);
  host.gameObject().SetActive(true);
  // The tick count is 6 after the previous start, which saw no active frame. This start makes it
  // 7, and the frame of destruction 8.
  host.StartRoutine(ticker());
  engine.Destroy(host.gameObject());
  Frames(3);
  EXPECT_EQ(ticks, 8);  // one more in the frame of destruction
  EXPECT_EQ(engine.routines().Count(), 0u);
}

// A wait whose condition already holds goes straight on, and one that comes true while
// the routine is parked resumes it at the next check; routines stopped or whose owner is
// destroyed right after either free their frames once, with the waits' conditions in them.
TEST_F(RoutineFixture, WaitsThatAlreadyHoldOrComeTrueThenStopOrDestroy) {
  for (const bool destroyOwner : {false, true}) {
    SCOPED_TRACE(destroyOwner ? "owner destroyed" : "stopped");
    log.clear();
    Host& owner = engine.ActiveScene().CreateObject("owner").AddComponent<Host>();
    auto flag = std::make_shared<bool>(true);
    Flag replied;
    replied.Set();
    // Owns a share of the flag, so it is named before the co_await (see WaitUntil).
    auto flagIsSet = [flag] { return *flag; };
    auto inner = [&]() -> Routine {
      co_await WaitUntil(flagIsSet);
      log.push_back("inner");
    };
    auto routine = [&]() -> Routine {
      std::string label = "already true";  // a local of the frame the condition reads
      co_await WaitUntil([&label] { return !label.empty(); });
      log.push_back(label);
      co_await WaitFor(replied);
      log.push_back("flag already set");
      co_await inner();
      *flag = false;
      co_await WaitUntil(flagIsSet);
      log.push_back("came true");
      co_await WaitUntil([&label] { return label == "never"; });
      log.push_back("never");
    };
    RoutineHandle handle = owner.StartRoutine(routine());
    EXPECT_THAT(log, ElementsAre("already true", "flag already set", "inner"));
    // Comes true in the same frame, before the routines are resumed: resumed in it.
    struct Setter : Component {
      std::shared_ptr<bool> flag;
      void OnFrame() override {
        if (flag) *flag = true;
      }
    };
    auto& setter = engine.ActiveScene().CreateObject("setter").AddComponent<Setter>();
    setter.flag = flag;
    Frames(1);
    EXPECT_THAT(log, ElementsAre("already true", "flag already set", "inner", "came true"));
    EXPECT_TRUE(handle.Running());
    if (destroyOwner)
      engine.Destroy(owner.gameObject());
    else
      owner.StopRoutine(handle);
    Frames(2);
    EXPECT_FALSE(handle.Running());
    engine.Destroy(setter.gameObject());
    if (!destroyOwner) engine.Destroy(owner.gameObject());
    Frames(1);
  }
  // A routine that finishes at once, inside the call that starts it, from a routine.
  auto quick = [&]() -> Routine {
    co_await WaitUntil([] { return true; });
    log.push_back("quick");
  };
  auto starter = [&]() -> Routine {
    RoutineHandle started = host.StartRoutine(quick());
    EXPECT_FALSE(started.Running());
    co_await NextFrame();
    co_await WaitUntil([] { return true; });
    log.push_back("started");
  };
  log.clear();
  host.StartRoutine(starter());
  Frames(2);
  EXPECT_THAT(log, ElementsAre("quick", "started"));
  EXPECT_EQ(engine.routines().Count(), 0u);
}

// Written in place inside a co_await, a condition that owns something would be destroyed
// twice by our compiler; such a condition does not compile there, a named one does.
TEST(WaitUntil, AConditionThatOwnsSomethingMustBeNamedFirst) {
  auto owning = [flag = std::make_shared<bool>()] { return *flag; };
  int plain = 0;
  auto borrowing = [&plain, copy = plain] { return plain > copy; };
  static_assert(!std::is_constructible_v<WaitUntil, decltype(owning)>);
  static_assert(std::is_constructible_v<WaitUntil, decltype(owning)&>);
  static_assert(std::is_constructible_v<WaitUntil, decltype(borrowing)>);
  static_assert(!std::is_constructible_v<WaitUntil, std::function<bool()>>);
  static_assert(std::is_constructible_v<WaitUntil, std::function<bool()>&>);
  EXPECT_FALSE(WaitUntil(owning).condition());
  EXPECT_FALSE(WaitUntil(borrowing).condition());
}

// A routine whose owner goes while it runs (a scene change outside a frame destroys it at
// once) or that stops itself does not go on through a wait that already holds: it stops
// there, before it reaches its owner again.
TEST_F(RoutineFixture, AStoppedRoutineStopsAtAWaitThatAlreadyHolds) {
  struct Owner : Component {
    int touched = 0;
  };
  engine.RegisterScene("elsewhere", [](Scene&) {});
  int* touched = nullptr;
  auto leaving = [&](Owner* self) -> Routine {
    touched = &self->touched;
    engine.LoadScene("elsewhere");  // outside a frame: the owner is gone when this returns
    co_await WaitUntil([] { return true; });
    ++self->touched;
    log.push_back("never after the owner went");
  };
  Owner& owner = engine.ActiveScene().CreateObject("owner").AddComponent<Owner>();
  owner.StartRoutine(leaving(&owner));
  EXPECT_EQ(engine.ActiveScene().Name(), "elsewhere");
  auto stopping = [&](Host* self) -> Routine {
    self->StopAllRoutines();
    co_await WaitUntil([] { return true; });
    log.push_back("never after its own stop");
  };
  Host& host2 = engine.ActiveScene().CreateObject("host").AddComponent<Host>();
  host2.StartRoutine(stopping(&host2));
  Frames(2);
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_EQ(engine.routines().Count(), 0u);
}

}  // namespace
}  // namespace engine
