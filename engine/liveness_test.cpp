#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/liveness.h"

namespace engine {
namespace {

// A component that asks for something and notes the answer; the answer may come back
// after the component is gone, as a server reply does.
class Asker : public Component {
 public:
  std::vector<std::string>* notes = nullptr;
  std::function<void(const std::string&)> Ask() {
    return liveness_.Guard([this](const std::string& answer) { notes->push_back(answer); });
  }

 private:
  Liveness liveness_;
};

TEST(Liveness, GuardedCallbackRunsWhileTheOwnerLivesAndNeverAfter) {
  std::function<void(int, const std::string&)> later;
  std::function<void()> noArguments;
  std::vector<std::string> log;
  Liveness::Token watched;
  {
    auto owner = std::make_unique<Liveness>();
    later = owner->Guard([&](int n, const std::string& what) { log.push_back(what + std::to_string(n)); });
    noArguments = owner->Guard([&] { log.push_back("ping"); });
    watched = owner->Watch();
    later(1, "reply");
    noArguments();
    EXPECT_TRUE(watched.Alive());
  }
  later(2, "reply");
  noArguments();
  EXPECT_EQ(log, (std::vector<std::string>{"reply1", "ping"}));
  EXPECT_FALSE(watched.Alive());
  EXPECT_FALSE(Liveness::Token().Alive());
}

// Ended before the owner's memory goes (a component's OnDestroy): callbacks already
// handed out, and those handed out after, do nothing.
TEST(Liveness, EndStopsCallbacksBeforeTheOwnerIsFreed) {
  Liveness owner;
  int calls = 0;
  auto before = owner.Guard([&] { ++calls; });
  owner.End();
  auto after = owner.Guard([&] { ++calls; });
  before();
  after();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(owner.Alive());
}

// The way the game uses it: a component destroyed with its scene while its answer is
// on the way. Reaching the freed component would be caught by AddressSanitizer.
TEST(Liveness, AnswerAfterTheComponentWasDestroyedIsDropped) {
  Engine engine;
  std::vector<std::string> notes;
  GameObject& object = engine.ActiveScene().CreateObject("asker");
  Asker& asker = object.AddComponent<Asker>();
  asker.notes = &notes;
  auto answered = asker.Ask();
  auto answeredLate = asker.Ask();
  answered("first");

  engine.Destroy(object);
  engine.FlushDestroyed();
  answeredLate("after it was freed");
  EXPECT_EQ(notes, std::vector<std::string>{"first"});
}

}  // namespace
}  // namespace engine
