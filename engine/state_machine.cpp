/*
 * Plays a shared, read-only asset and keeps the moving parts here: the current state's index and
 * time, one double per parameter and one list of state objects per state, both in the asset's
 * order so that its indices fit. A late frame goes through Evaluate, which enters or advances the
 * state and then tries the transitions. State changes pass through ChangeState, which holds back a
 * request made while another change is running. Handlers may change the state from inside a loop,
 * so the loops that advance a state compare entries_ with a saved copy and stop when it differs.
 */
#include "engine/state_machine.h"

#include <spdlog/spdlog.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"

namespace engine {

namespace {
// Past this many loops in one evaluation a looping state's events fire for the last ones only.
constexpr int kMaxLoopsPerEvaluation = 16;

const char* TypeText(ParameterType type) {
  switch (type) {
    case ParameterType::Int: return "int";
    case ParameterType::Bool: return "bool";
    case ParameterType::Float: return "float";
    case ParameterType::Trigger: return "trigger";
  }
  return "?";
}
}  // namespace

// The initial state is read through asset_, since the parameter has been moved from by then. This
// relies on asset_ being declared before current_ in the class.
StateMachine::StateMachine(std::shared_ptr<const StateMachineAsset> asset, const StateObjectRegistry& registry)
    : asset_(std::move(asset)), current_(asset_->InitialState()) {
  for (const auto& p : asset_->Parameters()) values_.push_back(p.defaultValue);
  for (const auto& state : asset_->States()) {
    // A state without objects still gets an empty list, so current_ can index objects_ directly.
    auto& objects = objects_.emplace_back();
    for (const auto& spec : state.objects) {
      const std::string where = "State machine \"" + asset_->Source() + "\": state \"" + state.name + "\": ";
      auto object = registry.Create(spec.type);
      if (!object) throw StateMachineError(where + "no state object type \"" + spec.type + "\" is registered");
      try {
        object->Configure(spec.fields);
      } catch (const std::exception& e) {
        throw StateMachineError(where + "state object \"" + spec.type + "\": " + e.what());
      }
      object->stateName_ = state.name;
      objects.push_back(std::move(object));
    }
  }
}

StateMachine::~StateMachine() = default;

// Parse refuses duplicate names, so the first match settles the search. After a warning it returns
// -1, which the setters turn into no change and the getters into false or 0.
int StateMachine::ParameterIndex(const std::string& name, ParameterType type, const char* operation) const {
  const auto& params = asset_->Parameters();
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i].name != name) continue;
    if (params[i].type == type) return static_cast<int>(i);
    spdlog::warn("State machine \"{}\": {} \"{}\" ignored, the parameter is a {}", asset_->Source(), operation, name,
                 TypeText(params[i].type));
    return -1;
  }
  spdlog::warn("State machine \"{}\": {} \"{}\" ignored, there is no such parameter", asset_->Source(), operation, name);
  return -1;
}

// A trigger is a stored 1, not a count: setting it twice before a transition consumes it still
// allows one transition.
void StateMachine::SetTrigger(const std::string& name) {
  if (int i = ParameterIndex(name, ParameterType::Trigger, "trigger"); i >= 0) values_[static_cast<std::size_t>(i)] = 1;
}
void StateMachine::ResetTrigger(const std::string& name) {
  if (int i = ParameterIndex(name, ParameterType::Trigger, "trigger reset"); i >= 0) values_[static_cast<std::size_t>(i)] = 0;
}
bool StateMachine::IsTriggerSet(const std::string& name) const {
  int i = ParameterIndex(name, ParameterType::Trigger, "trigger read");
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}
void StateMachine::SetInteger(const std::string& name, int value) {
  if (int i = ParameterIndex(name, ParameterType::Int, "int"); i >= 0) values_[static_cast<std::size_t>(i)] = value;
}
// A double holds every int exactly, so the value comes back unchanged.
int StateMachine::GetInteger(const std::string& name) const {
  int i = ParameterIndex(name, ParameterType::Int, "int read");
  return i >= 0 ? static_cast<int>(values_[static_cast<std::size_t>(i)]) : 0;
}
void StateMachine::SetBool(const std::string& name, bool value) {
  if (int i = ParameterIndex(name, ParameterType::Bool, "bool"); i >= 0) values_[static_cast<std::size_t>(i)] = value ? 1 : 0;
}
bool StateMachine::GetBool(const std::string& name) const {
  int i = ParameterIndex(name, ParameterType::Bool, "bool read");
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}
void StateMachine::SetFloat(const std::string& name, float value) {
  if (int i = ParameterIndex(name, ParameterType::Float, "float"); i >= 0) values_[static_cast<std::size_t>(i)] = value;
}
float StateMachine::GetFloat(const std::string& name) const {
  int i = ParameterIndex(name, ParameterType::Float, "float read");
  return i >= 0 ? static_cast<float>(values_[static_cast<std::size_t>(i)]) : 0.0f;
}

const std::string& StateMachine::CurrentStateName() const { return Current().name; }

float StateMachine::CurrentStateLength() const { return Current().length; }

float StateMachine::NormalizedTime() const {
  const auto& state = Current();
  return state.Timed() ? timeInState_ / state.length : 0.0f;
}

// Naming the current state does not do nothing: its objects get their exit and enter calls and its
// time restarts at normalizedTime.
void StateMachine::Play(const std::string& state, float normalizedTime) {
  const int target = asset_->FindState(state);
  if (target < 0) {
    spdlog::warn("State machine \"{}\": cannot play \"{}\", there is no such state", asset_->Source(), state);
    return;
  }
  ChangeState(target, normalizedTime);
}

void StateMachine::OnLateFrame() {
  const Time& time = engine().time();
  Evaluate(useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
}

// The evaluation that enters the initial state spends no deltaTime, so its time starts at 0. If
// Play came first, entered_ is already set and the played state advances here instead. Transitions
// are tested after either branch.
void StateMachine::Evaluate(float deltaTime) {
  if (!entered_) {
    ChangeState(current_, 0);
  } else {
    Advance(deltaTime);
  }
  TryTransition();
}

bool StateMachine::Holds(const TransitionCondition& c) const {
  const auto* p = asset_->FindParameter(c.parameter);
  // The parameter's distance from the start of the asset's list is its index in values_. Parse has
  // checked the name, so p is not null.
  const double v = values_[static_cast<std::size_t>(p - asset_->Parameters().data())];
  switch (c.mode) {
    case ConditionMode::If:
    case ConditionMode::True: return v != 0;
    case ConditionMode::False: return v == 0;
    case ConditionMode::Greater: return v > c.value;
    case ConditionMode::Less: return v < c.value;
    case ConditionMode::Equals: return v == c.value;
    case ConditionMode::NotEquals: return v != c.value;
  }
  return false;
}

bool StateMachine::TryTransition() {
  const auto& transitions = asset_->Transitions();
  // Pass 0 takes the transitions with a negative from, pass 1 those leaving the current state.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& t : transitions) {
      const bool anyState = t.from < 0;
      if (anyState != (pass == 0)) continue;
      // From any state into the current one would restart it every frame its conditions hold.
      if (anyState ? t.to == current_ : t.from != current_) continue;
      // Exit times count in lengths of the state, so they can exceed 1: with a length of 2 seconds
      // and an exit time of 2.5, the transition opens after 5 seconds in the state.
      if (t.hasExitTime && NormalizedTime() < t.exitTime) continue;
      bool all = true;
      for (const auto& c : t.conditions) all = all && Holds(c);
      if (!all) continue;
      // Parse gives the If mode to triggers alone, so bools keep their values. Clearing comes
      // before ChangeState, so a trigger set again by an exit or enter call is kept.
      for (const auto& c : t.conditions)
        if (c.mode == ConditionMode::If) values_[static_cast<std::size_t>(asset_->FindParameter(c.parameter) - asset_->Parameters().data())] = 0;
      ChangeState(t.to, 0);
      return true;
    }
  }
  return false;
}

void StateMachine::ChangeState(int target, float normalizedTime) {
  // There is one pending slot, so the last request made during a change wins.
  if (changing_) {
    pendingState_ = target;
    pendingTime_ = normalizedTime;
    return;
  }
  changing_ = true;
  for (;;) {
    if (entered_) {
      for (const auto& object : objects_[static_cast<std::size_t>(current_)]) object->OnStateExit(*this);
    }
    current_ = target;
    entered_ = true;
    ++entries_;
    timeInState_ = normalizedTime * Current().length;
    EnterCurrent();
    // A request made by an exit call is also picked up here, so the first target is still entered
    // before the machine moves on.
    if (pendingState_ < 0) break;
    target = pendingState_;
    normalizedTime = pendingTime_;
    pendingState_ = -1;
  }
  changing_ = false;
}

void StateMachine::EnterCurrent() {
  const std::uint64_t entry = entries_;
  for (const auto& object : objects_[static_cast<std::size_t>(current_)]) object->OnStateEnter(*this);
  // With another change waiting, the entry's events are dropped, though all enter calls have run.
  if (pendingState_ >= 0 || entries_ != entry || !Current().Timed()) return;
  // Events at the starting time belong to the entry; later ones fire as time passes it.
  const float start = NormalizedTime();
  // Entering a 2-second state at 0.5 sends the event at 0.5 here, because the next Advance covers
  // only times after 0.5. An event at 0.2 is skipped.
  for (const auto& event : Current().events) {
    if (event.time == start) SendEvent(event);
    if (pendingState_ >= 0 || entries_ != entry) return;
  }
}

void StateMachine::Advance(float deltaTime) {
  // Comparing current_ would miss a state that was left and entered again; the entry count does
  // not.
  const std::uint64_t entry = entries_;
  const auto& state = Current();
  const float before = NormalizedTime();
  timeInState_ += deltaTime * speed_ * state.speed;
  if (state.Timed()) FireEvents(before, NormalizedTime());
  if (entries_ != entry) return;
  for (const auto& object : objects_[static_cast<std::size_t>(current_)]) {
    object->OnStateUpdate(*this);
    if (entries_ != entry) return;
  }
}

void StateMachine::FireEvents(float from, float to) {
  // Time that stands still or runs backwards, as with a zero or negative speed, sends no events.
  if (to <= from) return;
  const std::uint64_t entry = entries_;
  const auto& state = Current();
  if (!state.loop) {
    for (const auto& event : state.events) {
      if (event.time > from && event.time <= to) SendEvent(event);
      if (entries_ != entry) return;
    }
    return;
  }
  // A looping state's events come round once per loop: loop k fires them at k + time.
  const double firstLoop = std::max(std::floor(static_cast<double>(from)), std::floor(static_cast<double>(to)) - kMaxLoopsPerEvaluation);
  // Going from 0.9 to 2.1 tries loops 0, 1 and 2, so an event at 0.5 fires once, at 1.5. Going
  // from 0.5 to 100.2 starts at loop 84 instead of 0.
  for (double k = firstLoop; k <= std::floor(static_cast<double>(to)); ++k) {
    for (const auto& event : state.events) {
      const double at = k + event.time;
      if (at > from && at <= to) SendEvent(event);
      if (entries_ != entry) return;
    }
  }
}

void StateMachine::SendEvent(const TimedEvent& event) {
  if (!gameObject().SendMessage(event.method))
    spdlog::warn("State machine \"{}\" on \"{}\": no component handles the event \"{}\" of state \"{}\"",
                 asset_->Source(), gameObject().Name(), event.method, Current().name);
}

}  // namespace engine
