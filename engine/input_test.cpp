/*
 * Checks what Input derives from a scripted source as the engine steps through frames: key and
 * button edges, touch phases, axis values and key bindings. Each test sets what is held on the
 * script, runs Engine::Frame so that the report is taken, and then reads the queries; nothing set
 * on the script shows before that frame.
 */
#include "engine/input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    auto owned = std::make_unique<ScriptedInput>();
    // Input takes ownership of the source, so the pointer is kept before the move; it is valid as
    // long as input holds that source.
    script = owned.get();
    input = std::make_unique<Input>(engine, std::move(owned));
  }
  // Declared before input, so it is destroyed after it and is still there when Input unsubscribes.
  Engine engine;
  ScriptedInput* script;
  std::unique_ptr<Input> input;
};

TEST_F(InputTest, KeysAndButtonsGoDownAndUpOnceEach) {
  // What a component sees during each frame's update.
  struct Watcher : Component {
    std::vector<std::string> seen;
    void OnFrame() override {
      Input& in = *Input::Current();
      std::string s;
      s += in.GetKeyDown(Key::Space) ? "D" : "-";
      s += in.GetKey(Key::Space) ? "H" : "-";
      s += in.GetKeyUp(Key::Space) ? "U" : "-";
      s += in.BackKeyDown() ? "B" : "-";
      s += in.GetButtonDown("Fire") ? "d" : "-";
      s += in.GetButtonUp("Fire") ? "u" : "-";
      seen.push_back(s);
    }
  };
  auto& watcher = engine.ActiveScene().CreateObject("w").AddComponent<Watcher>();
  EXPECT_EQ(Input::Current(), input.get());
  script->PressKey(Key::Space);
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  script->ReleaseKey(Key::Space);
  script->TapKey(Key::Escape);
  script->TapButton("Fire");
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  // One string per frame. In the third, Space is gone while the two taps arrive: --UBd-. In the
  // fourth the taps have dropped out, leaving only Fire's release, since Escape's is not recorded.
  EXPECT_THAT(watcher.seen, ::testing::ElementsAre("DH----", "-H----", "--UBd-", "-----u", "------"));
}

TEST_F(InputTest, TouchesGetTheirPhasesFromConsecutiveFrames) {
  auto phases = [&] {
    std::vector<std::pair<int, TouchPhase>> out;
    for (const auto& t : input->Touches()) out.push_back({t.fingerId, t.phase});
    return out;
  };
  using P = std::vector<std::pair<int, TouchPhase>>;
  script->TouchAt(3, {100, 200});
  engine.Frame(0.02f);
  EXPECT_EQ(phases(), (P{{3, TouchPhase::Began}}));
  script->TouchAt(3, {110, 190});
  script->TouchAt(5, {500, 20});
  engine.Frame(0.02f);
  EXPECT_EQ(phases(), (P{{3, TouchPhase::Moved}, {5, TouchPhase::Began}}));
  EXPECT_EQ(input->GetTouch(0).deltaPosition, (Vector2{10, -10}));
  script->Lift(3);
  engine.Frame(0.02f);
  // A lifted finger is listed after the held ones, so finger 3 moves from index 0 to 1.
  EXPECT_EQ(phases(), (P{{5, TouchPhase::Stationary}, {3, TouchPhase::Ended}}));
  EXPECT_EQ(input->GetTouch(1).position, (Vector2{110, 190}));
  EXPECT_TRUE(input->AnyKey());
  script->Lift(5);
  engine.Frame(0.02f);
  // The first frame still lists finger 5 as Ended; the second clears it.
  engine.Frame(0.02f);
  EXPECT_EQ(input->TouchCount(), 0);
  EXPECT_FALSE(input->AnyKey());
}

TEST_F(InputTest, AxesAndAccelerometerFollowTheSourceEachFrame) {
  int frame = 0;
  script->beforePoll = [&](ScriptedInput& s) { s.SetAxis("Horizontal", 0.25f * static_cast<float>(++frame)); };
  script->SetAcceleration({0.5f, 0, -0.8f});
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 0.5f);
  EXPECT_FLOAT_EQ(input->GetAxis("Vertical"), 0.0f);
  EXPECT_EQ(input->Acceleration(), (Vector3{0.5f, 0, -0.8f}));
  input.reset();
  engine.Frame(0.02f);  // a gone input no longer listens to the frame
  EXPECT_EQ(Input::Current(), nullptr);
}

// Scripted keys drive the car as the keyboard does; a stick beside them keeps its own
// value until a key asks for more.
TEST_F(InputTest, KeysDriveTheNamedAxesAndButtonsBesideTheSource) {
  struct Case {
    std::vector<Key> keys;
    float stick;  // the source's own "Horizontal"
    float horizontal, throttle;
  };
  // Right and W against a stick at -0.8 give 1, as 1 is further out; Left with D cancels and
  // leaves 0.3.
  for (const Case& c : {Case{{}, 0.4f, 0.4f, 0}, Case{{Key::UpArrow}, 0, 0, 1}, Case{{Key::W, Key::RightArrow}, -0.8f, 1, 1},
                        Case{{Key::LeftArrow, Key::D}, 0.3f, 0.3f, 0}, Case{{Key::A}, -1, -1, 0}}) {
    script->ReleaseAll();
    for (Key k : c.keys) script->PressKey(k);
    script->SetAxis("Horizontal", c.stick);
    engine.Frame(0.02f);
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), c.horizontal) << c.keys.size() << " keys, stick " << c.stick;
    EXPECT_FLOAT_EQ(input->GetAxis("Throttle"), c.throttle);
  }
  script->ReleaseAll();
  script->TapKey(Key::R);
  engine.Frame(0.02f);
  EXPECT_TRUE(input->GetButtonDown("Restart"));
  engine.Frame(0.02f);
  EXPECT_TRUE(input->GetButtonUp("Restart"));

  input->SetKeyBindings({});
  // Left Control still counts as a held key; just no name is tied to it now.
  script->PressKey(Key::LeftControl);
  engine.Frame(0.02f);
  EXPECT_FALSE(input->GetButton("Kers")) << "bindings taken away";
}

}  // namespace
}  // namespace engine
