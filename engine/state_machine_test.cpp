/*
 * Drives state machines built from inline JSON through whole engine frames and checks them from
 * outside: current state, pending triggers, logged messages and a journal of calls. The fixture
 * builds an object with a Listener and a StateMachine, whose state objects come from the fixture's
 * own registry. Recording and Listener both append to one shared journal, so a single list shows
 * the order of entries, exits and timed events. Most cases alternate setting a parameter with
 * engine.Frame, since a set parameter takes effect when the machine is next evaluated, while Play
 * acts at once. The last three tests cover assets that must be refused while parsing, building a
 * machine or loading.
 */
#include "engine/state_machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// State objects are made by registry factories that pass no arguments, so they reach the log
// through this pointer. It is set only while a StateMachineTest fixture exists; Recording and
// Listener must not be used outside one.
std::vector<std::string>* journal = nullptr;

// Writes its enter, update and exit calls, tagged with its state, into the journal.
class Recording : public StateObject {
 public:
  // A missing label reads as an empty string, so states may attach a Recording without any fields.
  void Configure(const nlohmann::json& fields) override { label = fields.value("label", std::string()); }
  // The entry carries the state name and not the label, so two Recordings on one state write two
  // identical lines.
  void OnStateEnter(StateMachine&) override { journal->push_back("enter " + StateName()); }
  // Updates are counted and kept out of the journal, so expected lists don't depend on how many
  // frames a test runs.
  void OnStateUpdate(StateMachine&) override { ++updates; }
  void OnStateExit(StateMachine&) override { journal->push_back("exit " + StateName()); }
  std::string label;
  int updates = 0;
};

// Jumps to another state from its enter call.
class Redirect : public StateObject {
 public:
  // Unlike the label above, this field is required: at() throws when "to" is absent, which the
  // misconfigured-object test relies on.
  void Configure(const nlohmann::json& fields) override { to = fields.at("to").get<std::string>(); }
  // Play is called while the machine is still inside its own entry step, which is the nested case
  // the Play test checks.
  void OnStateEnter(StateMachine& machine) override { machine.Play(to); }
  std::string to;
};

// Receives the timed events of the machine on its object.
class Listener : public Component {
 public:
  // Every method is journaled, even the refused one. Returning false for "Unhandled" tells the
  // machine that this component did not take the event.
  bool OnMessage(const std::string& method) override {
    journal->push_back(method);
    return method != "Unhandled";
  }
};

// GoogleTest builds a new fixture for each test, so the log, the registrations and the engine all
// start fresh.
class StateMachineTest : public ::testing::Test {
 protected:
  // Types are registered in the fixture's own registry and not in Default(), so they don't carry
  // over to other tests in the process.
  StateMachineTest() {
    journal = &log;
    registry.Register<Recording>("Recording");
    registry.Register<Redirect>("Redirect");
  }
  // This body runs before the members are destroyed, so nothing may write to the journal while the
  // engine is being torn down.
  ~StateMachineTest() override { journal = nullptr; }

  // The Listener sits on the same object as the machine because timed events are offered to the
  // components there. The returned reference is to a component of the fixture's engine and must
  // not be kept past the test.
  StateMachine& Make(const std::string& json) {
    GameObject& object = engine.ActiveScene().CreateObject("machine");
    object.AddComponent<Listener>();
    return object.AddComponent<StateMachine>(StateMachineAsset::Parse(json, "test.json"), registry);
  }

  // Members are destroyed in reverse order: the engine and its machines go first, while the
  // registry and the log still exist.
  std::vector<std::string> log;
  StateObjectRegistry registry;
  Engine engine;
};

// Paused is declared before Racing although Racing is the initial state, so declaration order and
// run order can be told apart. PauseRace appears on two chained transitions to show whether one
// firing can move two steps.
constexpr const char* kRace = R"({
  "parameters": [{"name": "PauseRace", "type": "trigger"}, {"name": "ResumeRace", "type": "trigger"},
                 {"name": "EndRace", "type": "trigger"}],
  "initial": "Racing",
  "states": [
    {"name": "Paused", "objects": [{"type": "Recording", "label": "pause"}]},
    {"name": "Racing", "objects": [{"type": "Recording", "label": "race"}, {"type": "Recording", "label": "race2"}]},
    {"name": "Ended", "objects": [{"type": "Recording"}]}],
  "transitions": [
    {"from": "Racing", "to": "Paused", "conditions": [{"parameter": "PauseRace"}]},
    {"from": "Paused", "to": "Racing", "conditions": [{"parameter": "ResumeRace"}]},
    {"from": "Paused", "to": "Ended", "conditions": [{"parameter": "PauseRace"}]},
    {"from": "*", "to": "Ended", "conditions": [{"parameter": "EndRace"}]}]
})";

TEST_F(StateMachineTest, TriggersMoveBetweenStatesWithExitBeforeEnter) {
  StateMachine& machine = Make(kRace);
  EXPECT_EQ(machine.CurrentStateName(), "Racing");
  EXPECT_TRUE(log.empty());  // nothing is entered before the first frame
  engine.Frame(0.02f);
  machine.SetTrigger("PauseRace");
  engine.Frame(0.02f);
  EXPECT_EQ(machine.CurrentStateName(), "Paused");
  machine.SetTrigger("ResumeRace");
  engine.Frame(0.02f);
  // Racing has two Recordings, so each entry or exit of it gives two lines. Both exits must come
  // before Paused is entered.
  EXPECT_THAT(log, ElementsAre("enter Racing", "enter Racing", "exit Racing", "exit Racing", "enter Paused",
                               "exit Paused", "enter Racing", "enter Racing"));
  // Racing is current here, yet the object found belongs to Paused: the search covers the objects
  // of all states in declaration order, not just the current one.
  EXPECT_EQ(machine.GetStateObject<Recording>()->label, "pause");
  std::vector<std::string> labels;
  for (auto* o : machine.GetStateObjects<Recording>()) labels.push_back(o->label);
  // The last label is empty because the Recording on Ended has no "label" field.
  EXPECT_THAT(labels, ElementsAre("pause", "race", "race2", ""));
}

TEST_F(StateMachineTest, ATriggerIsConsumedByTheTransitionItFiresAndOtherwiseWaits) {
  StateMachine& machine = Make(kRace);
  engine.Frame(0.02f);
  // Racing -> Paused and Paused -> Ended both test PauseRace: one firing moves one step.
  machine.SetTrigger("PauseRace");
  engine.Frame(0.02f);
  // The second frame is the real check. Were PauseRace still set after the first, Paused -> Ended
  // would fire now.
  engine.Frame(0.02f);
  EXPECT_EQ(machine.CurrentStateName(), "Paused");
  EXPECT_FALSE(machine.IsTriggerSet("PauseRace"));

  // ResumeRace is not used from Ended, so it stays set until reset.
  machine.SetTrigger("EndRace");
  // The machine is in Paused, which has no EndRace transition of its own, so this move comes from
  // the "*" one.
  engine.Frame(0.02f);
  EXPECT_EQ(machine.CurrentStateName(), "Ended");
  machine.SetTrigger("ResumeRace");
  engine.Frame(0.02f);
  EXPECT_TRUE(machine.IsTriggerSet("ResumeRace"));
  machine.ResetTrigger("ResumeRace");
  EXPECT_FALSE(machine.IsTriggerSet("ResumeRace"));

  // From any state never into itself: EndRace while ended stays pending, no re-entry.
  log.clear();
  machine.SetTrigger("EndRace");
  engine.Frame(0.02f);
  // A re-entry of Ended would have journaled an exit and an enter, so an empty log proves that the
  // state was left alone.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(machine.IsTriggerSet("EndRace"));
}

TEST_F(StateMachineTest, TriggersFiredDuringTheFrameAreSeenInThatFrame) {
  // The firing component is created after the machine, so it runs after it in the frame.
  StateMachine& machine = Make(kRace);
  // The trigger is fired from OnFrame, so the machine must evaluate its transitions after this
  // call to see it in the same frame.
  struct Firer : Component {
    StateMachine* machine = nullptr;
    void OnFrame() override { machine->SetTrigger("PauseRace"); }
  };
  // The pointer is filled in after AddComponent returns, before the first frame can call OnFrame.
  engine.ActiveScene().CreateObject("firer").AddComponent<Firer>().machine = &machine;
  engine.Frame(0.02f);
  EXPECT_EQ(machine.CurrentStateName(), "Paused");
}

// One row builds one asset with a single A -> B transition. An empty value means that the
// condition is written without a "value" key, as the bool modes are here.
struct ConditionCase {
  std::string type, mode, value;
  std::string set;  // JSON value the parameter gets
  bool moves;
};

TEST_F(StateMachineTest, ParameterConditionsDecideTransitions) {
  // Each mode has a row that passes and one that fails. For greater and less the failing row sits
  // on the limit, so 2 is not greater than 2. The float numbers are exact in binary, so 0.5
  // against 0.5 is a true tie.
  const ConditionCase cases[] = {
      {"int", "greater", "2", "3", true},        {"int", "greater", "2", "2", false},
      {"int", "less", "2", "1", true},           {"int", "less", "2", "2", false},
      {"int", "equals", "7", "7", true},         {"int", "equals", "7", "8", false},
      {"int", "notEquals", "0", "5", true},      {"int", "notEquals", "0", "0", false},
      {"bool", "true", "", "true", true},        {"bool", "true", "", "false", false},
      {"bool", "false", "", "false", true},      {"bool", "false", "", "true", false},
      {"float", "greater", "0.5", "0.75", true}, {"float", "greater", "0.5", "0.5", false},
      {"float", "less", "0.5", "0.25", true},    {"float", "less", "0.5", "0.5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type + " " + c.mode + " " + c.value + " with " + c.set);
    // For {"int", "greater", "2"} this gives `, "value": 2`, so the condition reads {"parameter":
    // "P", "mode": "greater", "value": 2}.
    const std::string value = c.value.empty() ? "" : R"(, "value": )" + c.value;
    const std::string json = R"({"parameters": [{"name": "P", "type": ")" + c.type + R"("}],
      "states": [{"name": "A"}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "P", "mode": ")" + c.mode + "\"" + value +
                             "}]}]}";
    // A fresh engine per row keeps the machine of an earlier row from running in this one.
    Engine local;
    GameObject& object = local.ActiveScene().CreateObject("m");
    auto& machine = object.AddComponent<StateMachine>(StateMachineAsset::Parse(json, "case.json"), registry);
    // The column is JSON text, so one string field can hold an int, a bool or a float; the type
    // then picks the matching setter.
    const auto v = nlohmann::json::parse(c.set);
    if (c.type == "int") machine.SetInteger("P", v.get<int>());
    if (c.type == "bool") machine.SetBool("P", v.get<bool>());
    if (c.type == "float") machine.SetFloat("P", v.get<float>());
    local.Frame(0.02f);
    // The asset has no "initial", so the machine starts in A, the first state, and stays there
    // when the condition fails.
    EXPECT_EQ(machine.CurrentStateName(), c.moves ? "B" : "A");
  }
}

// The events of FadingIn are listed out of order on purpose: they must still fire as Begin, Half,
// Done. Done and the exit share time 1.0, so the event must be delivered even though the state is
// left at that moment.
constexpr const char* kFade = R"({
  "parameters": [{"name": "FadeIn", "type": "trigger"}],
  "states": [
    {"name": "Idle"},
    {"name": "FadingIn", "length": 1.0,
     "events": [{"time": 1.0, "method": "Done"}, {"time": 0, "method": "Begin"}, {"time": 0.5, "method": "Half"}]},
    {"name": "Pulse", "length": 0.25, "loop": true, "events": [{"time": 0.5, "method": "Beat"}]}],
  "transitions": [
    {"from": "*", "to": "FadingIn", "conditions": [{"parameter": "FadeIn"}]},
    {"from": "FadingIn", "to": "Idle", "exitTime": 1.0}]
})";

TEST_F(StateMachineTest, TimedStateFiresEventsAndLeavesAtItsExitTime) {
  StateMachine& machine = Make(kFade);
  machine.SetSpeed(2);  // a fade of 1 s authored length takes 0.5 s
  engine.Frame(0.1f);
  machine.SetTrigger("FadeIn");
  engine.Frame(0.1f);
  EXPECT_EQ(machine.CurrentStateName(), "FadingIn");
  EXPECT_FLOAT_EQ(machine.CurrentStateLength(), 1.0f);
  // Entering the state starts it at time 0, and the event at 0 fires in that same frame.
  EXPECT_THAT(log, ElementsAre("Begin"));
  engine.Frame(0.1f);
  // One frame of 0.1 s at speed 2 covers 0.2 s of a 1 s state, hence 0.2.
  EXPECT_NEAR(machine.NormalizedTime(), 0.2f, 1e-5f);
  engine.Frame(0.1f);
  engine.Frame(0.1f);
  // The two frames above go from 0.2 to 0.4 and then 0.6, passing Half at 0.5 once.
  EXPECT_THAT(log, ElementsAre("Begin", "Half"));
  EXPECT_EQ(machine.CurrentStateName(), "FadingIn");
  engine.Frame(0.1f);
  engine.Frame(0.1f);
  // The last two frames reach 0.8 and 1.0, which fires Done and then takes the exit to Idle.
  EXPECT_THAT(log, ElementsAre("Begin", "Half", "Done"));
  EXPECT_EQ(machine.CurrentStateName(), "Idle");
  // Idle has no length, so its normalized time is 0 however long it lasts.
  EXPECT_FLOAT_EQ(machine.NormalizedTime(), 0.0f);
}

TEST_F(StateMachineTest, LoopingStateFiresItsEventsEveryLoopAndPausesWithGameTime) {
  StateMachine& machine = Make(kFade);
  machine.Play("Pulse");
  engine.Frame(0.1f);  // normalized 0.4
  engine.Frame(0.1f);  // 0.8: first beat
  // One step may span several loops: going from 0.8 to 2.8 passes 1.5 and 2.5, and each pass must
  // fire its own beat.
  engine.Frame(0.5f);  // 2.8: two more
  EXPECT_THAT(log, ElementsAre("Beat", "Beat", "Beat"));
  engine.time().timeScale = 0;
  engine.Frame(0.5f);
  EXPECT_EQ(log.size(), 3u);
  machine.useUnscaledTime = true;  // a pause-menu animation keeps going
  // At 0.25 s this is exactly one loop, from 2.8 to 3.8, passing the beat at 3.5. The 0.5 s that
  // went by while the clock was stopped are not caught up.
  engine.Frame(0.25f);
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(StateMachineTest, PlayEntersAtOnceAndAChangeAskedDuringEntryFollowsIt) {
  StateMachine& machine = Make(R"({
    "states": [{"name": "A", "objects": [{"type": "Recording"}]},
               {"name": "B", "objects": [{"type": "Recording"}, {"type": "Redirect", "to": "C"}]},
               {"name": "C", "objects": [{"type": "Recording"}], "length": 2}]})");
  engine.Frame(0.02f);
  machine.Play("B");
  // No frame runs after Play, so all of this happens inside that call. B is entered and then
  // properly exited before C is entered, even though the request for C came from B's own entry.
  EXPECT_THAT(log, ElementsAre("enter A", "exit A", "enter B", "exit B", "enter C"));
  // The second argument is a normalized start time: 0.5 of C's 2 s length is 1.0 s in the state.
  machine.Play("C", 0.5f);
  EXPECT_FLOAT_EQ(machine.TimeInState(), 1.0f);
  LogCapture capture;
  machine.Play("Nowhere");
  // An unknown name is logged and leaves the current state running, without throwing.
  EXPECT_EQ(machine.CurrentStateName(), "C");
  EXPECT_EQ(capture.Matching("\"Nowhere\"").size(), 1u);
}

TEST_F(StateMachineTest, WrongParameterUseIsLoggedAndIgnored) {
  StateMachine& machine = Make(kRace);
  LogCapture capture;
  // PauseRace exists but is a trigger, so this must not set it. Otherwise the frames below would
  // move the machine to Paused.
  machine.SetInteger("PauseRace", 3);
  machine.SetTrigger("NoSuchTrigger");
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  EXPECT_EQ(machine.CurrentStateName(), "Racing");
  EXPECT_EQ(capture.Matching("the parameter is a trigger").size(), 1u);
  EXPECT_EQ(capture.Matching("\"NoSuchTrigger\" ignored, there is no such parameter").size(), 1u);
}

TEST_F(StateMachineTest, UnhandledTimedEventIsLogged) {
  StateMachine& machine = Make(R"({"states": [{"name": "A", "length": 1, "events": [{"time": 0.5, "method": "Unhandled"}]}]})");
  LogCapture capture;
  engine.Frame(0.02f);
  // Evaluate advances the machine by hand, without a frame. The 0.6 s step carries A past its
  // event at 0.5.
  machine.Evaluate(0.6f);
  EXPECT_EQ(capture.Matching("no component handles the event \"Unhandled\" of state \"A\"").size(), 1u);
}

TEST(StateMachineAssetTest, BadAssetsNameTheFileAndTheFault) {
  // Each pair is an asset and a part of the message it must give. The case with the undeclared
  // state B also has an exit time on the untimed A, so state names have to be checked before exit
  // times.
  const std::pair<const char*, const char*> cases[] = {
      {"{", "not valid JSON"},
      {"[]", "one JSON object"},
      {R"({"states": []})", "no states"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "state \"A\" is declared twice"},
      {R"({"states": [{"name": "A"}], "initial": "B"})", "initial state \"B\" is not declared"},
      {R"({"parameters": [{"name": "P", "type": "string"}], "states": [{"name": "A"}]})", "unknown parameter type \"string\""},
      {R"({"parameters": [{"name": "P", "type": "int", "default": true}], "states": [{"name": "A"}]})", "default does not fit"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})", "no state \"B\""},
      {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})", "neither conditions nor an exit time"},
      {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})", "needs a timed state"},
      {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Q"}]}]})", "no parameter \"Q\""},
      {R"({"parameters": [{"name": "F", "type": "float"}], "states": [{"name": "A"}, {"name": "B"}],
          "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "F", "mode": "equals", "value": 1}]}]})", "(allowed: greater or less)"},
      {R"({"parameters": [{"name": "I", "type": "int"}], "states": [{"name": "A"}, {"name": "B"}],
          "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "I", "mode": "greater"}]}]})", "has no value"},
      {R"({"states": [{"name": "A", "events": [{"time": 0.5, "method": "M"}]}]})", "timed events but no length"},
      {R"({"states": [{"name": "A", "length": "long"}]})", "\"length\" must be a number"},
  };
  for (const auto& [json, fault] : cases) {
    SCOPED_TRACE(json);
    try {
      StateMachineAsset::Parse(json, "menus/broken.json");
      // Reached only when Parse returns normally, so an asset that is wrongly accepted fails the
      // test.
      ADD_FAILURE() << "accepted";
    } catch (const StateMachineError& e) {
      EXPECT_THAT(e.what(), HasSubstr("State machine \"menus/broken.json\": "));
      EXPECT_THAT(e.what(), HasSubstr(fault));
    }
  }
}

TEST(StateMachineAssetTest, UnregisteredOrMisconfiguredStateObjectsNameTheStateAndType) {
  StateObjectRegistry registry;
  registry.Register<Redirect>("Redirect");
  // Both assets parse without error: type names and object fields are resolved only when a machine
  // is built with a registry.
  auto unknown = StateMachineAsset::Parse(R"({"states": [{"name": "Menu", "objects": [{"type": "MainMenuState"}]}]})", "menu.json");
  auto missingField = StateMachineAsset::Parse(R"({"states": [{"name": "Menu", "objects": [{"type": "Redirect"}]}]})", "menu.json");
  Engine engine;
  GameObject& object = engine.ActiveScene().CreateObject("m");
  try {
    object.AddComponent<StateMachine>(unknown, registry);
    ADD_FAILURE() << "accepted";
  } catch (const StateMachineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("\"menu.json\": state \"Menu\": no state object type \"MainMenuState\" is registered"));
  }
  // The exception thrown by Redirect for its missing "to" must come out as a StateMachineError, so
  // callers have one type to catch.
  EXPECT_THROW(object.AddComponent<StateMachine>(missingField, registry), StateMachineError);
  // A constructor that throws must leave no half-built machine on the object, after either
  // attempt.
  EXPECT_EQ(object.GetComponent<StateMachine>(), nullptr);
}

TEST(StateMachineAssetTest, LoadsFromContentAndReportsAMissingFile) {
  // A file that cannot be read gives the same error type as a malformed one.
  EXPECT_THROW(StateMachineAsset::LoadFile("/nonexistent/machine.json"), StateMachineError);
  EXPECT_THROW(StateMachineAsset::LoadResource("StateMachines/does-not-exist.json"), StateMachineError);
}

}  // namespace
}  // namespace engine
