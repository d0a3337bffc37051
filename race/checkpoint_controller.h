#pragma once
// Split checkpoints and the finish line. Only the active checkpoint accepts the car and
// passing one activates the next, so checkpoints count strictly in ascending position:
// a car that misses one cannot finish until it goes back for it.
//
// Both kinds hold the race clock, given when the race is built: a split reads its
// running time, and the finish line stops it and hands the finished lap to its
// listeners as the event's value.
#include <functional>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "model/lap_result.h"

class DrawGapTime;
class RaceTimeController;

// The one tag a checkpoint, penalty zone or the start line reacts to: the player's car.
inline constexpr const char* kCarColliderTag = "CarCollider";
inline constexpr const char* kCheckpointTag = "Checkpoint";

class ICheckpoint {
 public:
  virtual ~ICheckpoint() = default;
  virtual bool IsActive() const = 0;
  virtual void IsActive(bool value) = 0;
  virtual bool IsPassed() const = 0;
  virtual void IsPassed(bool value) = 0;
  virtual engine::GameObject* NextCheckpoint() const = 0;
  virtual void NextCheckpoint(engine::GameObject* value) = 0;
  virtual void ActivateNextCheckpoint() = 0;
};

class CheckpointController : public engine::BaseBehaviour, public ICheckpoint {
 public:
  explicit CheckpointController(int position) : position(position) {}

  bool IsActive() const override { return isActive_; }
  void IsActive(bool value) override { isActive_ = value; }
  bool IsPassed() const override { return isPassed_; }
  void IsPassed(bool value) override { isPassed_ = value; }
  engine::GameObject* NextCheckpoint() const override { return next_; }
  void NextCheckpoint(engine::GameObject* value) override { next_ = value; }
  void ActivateNextCheckpoint() override;

  int position;

 protected:
  void OnStart() override;
  // True when the entering shape is the car and this checkpoint takes it now; marks it passed.
  bool Accept(const engine::TriggerContact& contact);

 private:
  bool isActive_ = false;
  bool isPassed_ = false;
  engine::GameObject* next_ = nullptr;
};

// A split checkpoint: takes the race time as a split and shows the comparison.
class GapController : public CheckpointController {
 public:
  GapController(int position, const RaceTimeController& clock) : CheckpointController(position), clock_(clock) {}

  engine::EventList<> OnTriggered;  // after a split was taken
  void OnTriggerEnter(const engine::TriggerContact& contact) override;

 protected:
  void OnStart() override;

 private:
  const RaceTimeController& clock_;
  engine::GameObject* raceTimeManager_ = nullptr;  // tagged "TimeManager"; carries the split display
};

class FinishLineController : public CheckpointController {
 public:
  FinishLineController(int position, RaceTimeController& clock) : CheckpointController(position), clock_(clock) {}
  // Process-wide, as every race event is; raised once per race, with the lap the clock
  // stopped on.
  static inline engine::Event<const LapResult&> onFinished;
  void OnTriggerEnter(const engine::TriggerContact& contact) override;

 protected:
  void OnStart() override {}

 private:
  RaceTimeController& clock_;
};

struct CheckpointComparer {
  // This position minus the other's.
  int Compare(const engine::GameObject& a, const engine::GameObject& b) const;
  bool operator()(const engine::GameObject* a, const engine::GameObject* b) const { return Compare(*a, *b) < 0; }
};

class CheckpointManager : public engine::BaseBehaviour {
 public:
  std::vector<engine::GameObject*> checkpoints;

 protected:
  void OnStart() override;
};
