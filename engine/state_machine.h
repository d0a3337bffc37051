#pragma once
// Runs a state-machine asset on a game object: the race flow, the menu screens and
// the small animations (fades, tooltips, splash screens) alike.
//
// The machine is evaluated once per frame, after the frame updates and routines (in
// the late update), so a trigger fired anywhere during a frame is seen in that frame.
// One evaluation: the initial state is entered on the first one; afterwards the
// current state's time advances, its timed events fire (each a named method sent to
// the object's components) and its objects get an update call. Then at most one
// transition is taken: transitions from any state first, then those from the current
// state, each in authored order; a transition fires when its exit time is reached
// (if it has one) and all its conditions hold, and consumes the triggers it tested.
// A trigger no transition uses stays set until one does or it is reset.
//
// While the component is disabled or its object inactive, the machine halts and keeps
// its state.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/state_machine_asset.h"
#include "engine/state_object.h"

namespace engine {

class StateMachine : public Component {
 public:
  // Makes the state objects at once, so other components can reach them when they
  // are created. Throws StateMachineError (naming the asset and the state) for an
  // unregistered type or fields an object cannot read.
  explicit StateMachine(std::shared_ptr<const StateMachineAsset> asset,
                        const StateObjectRegistry& registry = StateObjectRegistry::Default());
  ~StateMachine() override;

  const StateMachineAsset& Asset() const { return *asset_; }

  // Unknown names and names of another type are logged and ignored.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;

  // Leaves the current state and enters `state` now, at `normalizedTime` of it.
  // Called from a state's enter or exit call, the change follows that call.
  void Play(const std::string& state, float normalizedTime = 0);

  // The initial state until the first evaluation.
  const std::string& CurrentStateName() const;
  bool IsInState(const std::string& name) const { return CurrentStateName() == name; }
  // Of a timed state: time in the state over its length (1 at its end, beyond 1 as a
  // looping state goes round again). Always 0 for a state without a length.
  float NormalizedTime() const;
  // Seconds of the current state; 0 when it is not timed.
  float CurrentStateLength() const;
  float TimeInState() const { return timeInState_; }

  // Playback speed of every state's time (each state's own speed multiplies it).
  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  // Real time instead of game time, for animations that run on while paused.
  bool useUnscaledTime = false;

  // Every state object of type T, in the asset's order of states.
  template <class T>
  std::vector<T*> GetStateObjects() const {
    std::vector<T*> out;
    for (const auto& state : objects_)
      for (const auto& object : state)
        if (auto* t = dynamic_cast<T*>(object.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetStateObject() const {
    auto all = GetStateObjects<T>();
    return all.empty() ? nullptr : all.front();
  }

  // One evaluation of `deltaTime` seconds; the engine runs one per frame.
  void Evaluate(float deltaTime);

 protected:
  void OnLateFrame() override;

 private:
  int ParameterIndex(const std::string& name, ParameterType type, const char* operation) const;
  bool Holds(const TransitionCondition& condition) const;
  bool TryTransition();
  void ChangeState(int target, float normalizedTime);
  void EnterCurrent();
  void Advance(float deltaTime);
  // Fires the current state's events in the normalized-time span (from, to].
  void FireEvents(float from, float to);
  void SendEvent(const TimedEvent& event);
  const StateDefinition& Current() const { return asset_->States()[static_cast<std::size_t>(current_)]; }

  std::shared_ptr<const StateMachineAsset> asset_;
  std::vector<std::vector<std::unique_ptr<StateObject>>> objects_;  // by state
  std::vector<double> values_;                                      // by parameter
  int current_ = 0;
  bool entered_ = false;
  float timeInState_ = 0;
  float speed_ = 1;
  std::uint64_t entries_ = 0;  // grows with every state entry, so loops notice a change under them
  bool changing_ = false;
  int pendingState_ = -1;
  float pendingTime_ = 0;
};

}  // namespace engine
