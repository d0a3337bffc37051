/*
 * Checks the promises of Event with handlers that change the subscriptions while they run: order,
 * tokens, removal, late additions, and the life of a handler that removes itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/event.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

TEST(Event, SubscriptionOrderTokensAndRemovalDuringDispatch) {
  Event<int> finished;
  std::vector<std::string> log;
  EventToken b = 0;
  EventToken a = finished.Subscribe([&](int t) {
    log.push_back("a" + std::to_string(t));
    finished.Unsubscribe(b);  // b must not run in this dispatch
    finished.Subscribe([&](int u) { log.push_back("late" + std::to_string(u)); });
  });
  b = finished.Subscribe([&](int t) { log.push_back("b" + std::to_string(t)); });
  finished += [&](int t) { log.push_back("c" + std::to_string(t)); };
  finished.Invoke(1);
  EXPECT_THAT(log, ElementsAre("a1", "c1"));
  // The first handler already removed b during the dispatch, so its token no longer counts.
  EXPECT_FALSE(finished.Unsubscribe(b));
  EXPECT_TRUE(finished.Unsubscribe(a));
  log.clear();
  finished(2);
  // "late" was subscribed once, by the first dispatch; a is gone before this one and adds no
  // second copy.
  EXPECT_THAT(log, ElementsAre("c2", "late2"));
  finished.ReplaceAll([&](int t) { log.push_back("only" + std::to_string(t)); });
  log.clear();
  finished(3);
  EXPECT_THAT(log, ElementsAre("only3"));
  EXPECT_TRUE(finished.HasHandlers());
  finished.Clear();
  EXPECT_FALSE(finished.HasHandlers());
}

TEST(Event, HandlerRemovingItselfStaysAliveUntilItReturns) {
  Event<> e;
  int calls = 0;
  EventToken self = 0;
  std::string captured = "kept";
  // captured is held by value, so it lives inside the handler itself and shows whether that
  // handler outlives its own removal.
  self = e.Subscribe([&, captured] {
    e.Unsubscribe(self);
    ++calls;
    EXPECT_EQ(captured, "kept");
  });
  e();
  e();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace engine
