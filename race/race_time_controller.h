#pragma once
// The race clock. It runs from lights out to the finish in game time, so a pause (time
// scale 0) freezes it. Collision penalties add whole seconds to it; a penalty zone marks
// the time invalid for the rest of the race. What needs the running time (the splits,
// the ghost recorder, the shadows) holds this clock, given when the race is built; the
// finished lap leaves it only as a value, through the finish line's event.
#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "model/lap_result.h"

class DrawRaceTime;
class DrawBestTime;
class RaceRecords;

class IRaceTime {
 public:
  virtual ~IRaceTime() = default;
  virtual void StartTime() = 0;
  virtual void StopTime() = 0;
  virtual void ResetTime() = 0;
};

class RaceTimeController : public engine::BaseBehaviour, public IRaceTime {
 public:
  explicit RaceTimeController(RaceRecords& records) : records_(records) {}

  void StartTime() override { runTime = true; }
  void StopTime() override { runTime = false; }
  void ResetTime() override;
  bool IsTimeRunning() const { return runTime; }
  bool FalseTime() const { return falseTime; }
  void SetFalseTime() { falseTime = true; }
  bool PenaltyTime() const { return penaltyTime; }
  // The running race time, penalty seconds included, and the penalty seconds in it.
  float ActualTime() const { return actualTime; }
  float Penalties() const { return penalties; }
  // The race's time goes into the statistic of the race under way.
  void SetActualTime();
  // As SetActualTime; a new best replaces the stored record and is shown and saved.
  void SaveActualTime();
  // One collision penalty: a second on the clock and a second of warning colour.
  void OnPenalty();
  float BestTime() const;
  // The finish: the clock stops, the race's record takes the time, and the lap as it
  // stands comes back for the finish line to hand to its listeners.
  LapResult Finish();

  RaceRecords& Records() const { return records_; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Routine PenaltyIndication();

  RaceRecords& records_;
  float actualTime = 0;
  float penalties = 0;
  bool runTime = false;
  bool falseTime = false;
  bool penaltyTime = false;
  DrawRaceTime* drawRaceTime = nullptr;
  DrawBestTime* drawBestTime = nullptr;
  engine::RoutineHandle indication_;
  engine::Subscriptions subscriptions_;
};
