#pragma once
// A state-machine asset: authored states, the transitions between them and the
// parameters that drive them, read from JSON. The asset is immutable and shared; each
// StateMachine component runs its own copy of the parameters and state objects.
//
//   {
//     "parameters": [{"name": "PauseRace", "type": "trigger"},
//                    {"name": "TrackID", "type": "int", "default": 0},
//                    {"name": "Show", "type": "bool"}, {"name": "MusicFade", "type": "float"}],
//     "initial": "Racing",
//     "states": [
//       {"name": "Racing", "objects": [{"type": "RacingState"}]},
//       {"name": "FadeIn", "length": 1.0, "loop": false, "speed": 1,
//        "events": [{"time": 1.0, "method": "FadeInDone"}],
//        "objects": [{"type": "PauseMenuState", "contentName": "Options", "backButton": true}]}],
//     "transitions": [
//       {"from": "Racing", "to": "Paused", "conditions": [{"parameter": "PauseRace"}]},
//       {"from": "FadeIn", "to": "Idle", "exitTime": 1.0},
//       {"from": "*", "to": "Track", "conditions": [{"parameter": "TrackID", "mode": "notEquals", "value": 0}]}]
//   }
//
// A state with a "length" (seconds) is timed: it has a normalized time and can leave by
// exit time and carry timed events. "from": "*" is any state. Condition modes: none for
// a trigger; "true"/"false" for a bool; "greater"/"less"/"equals"/"notEquals" for an
// int; "greater"/"less" for a float. The fields of a state object other than "type"
// are handed to the object to read.
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// A bad asset: the message names the file and what is wrong in it.
class StateMachineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ParameterType { Int, Bool, Float, Trigger };

struct StateMachineParameter {
  std::string name;
  ParameterType type = ParameterType::Trigger;
  double defaultValue = 0;  // ints and bools (0 or 1) too; exact for every int
};

enum class ConditionMode { If, True, False, Greater, Less, Equals, NotEquals };

struct TransitionCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  double value = 0;
};

struct StateTransition {
  int from = -1;  // -1: any state
  int to = 0;
  std::vector<TransitionCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0;  // normalized
};

struct TimedEvent {
  float time = 0;  // normalized
  std::string method;
};

struct StateObjectSpec {
  std::string type;
  nlohmann::json fields;
};

struct StateDefinition {
  std::string name;
  float length = 0;  // seconds; 0: not timed
  bool loop = false;
  float speed = 1;
  std::vector<TimedEvent> events;  // by time
  std::vector<StateObjectSpec> objects;
  bool Timed() const { return length > 0; }
};

class StateMachineAsset {
 public:
  // Throw StateMachineError naming `source` (the file) and the fault.
  static std::shared_ptr<const StateMachineAsset> Parse(const std::string& text, const std::string& source);
  static std::shared_ptr<const StateMachineAsset> LoadFile(const std::string& path);
  // A path under content/, such as "StateMachines/fade.json".
  static std::shared_ptr<const StateMachineAsset> LoadResource(const std::string& path);

  const std::string& Source() const { return source_; }
  const std::vector<StateMachineParameter>& Parameters() const { return parameters_; }
  const std::vector<StateDefinition>& States() const { return states_; }
  const std::vector<StateTransition>& Transitions() const { return transitions_; }
  int InitialState() const { return initial_; }
  // -1 when there is no such state.
  int FindState(const std::string& name) const;
  const StateMachineParameter* FindParameter(const std::string& name) const;

 private:
  std::string source_;
  std::vector<StateMachineParameter> parameters_;
  std::vector<StateDefinition> states_;
  std::vector<StateTransition> transitions_;
  int initial_ = 0;
};

}  // namespace engine
