#pragma once
// Replays one ghost on a shadow car against the player's race clock, penalties
// included on both sides: a penalty of the player pushes every shadow a second further
// along its recording, a penalty in the recording shows as a one-second jump.
//
// The cursor only moves forward, so a frame costs the samples passed since the last
// one. Before lights out and while paused the shadow waits where it is. It removes its
// car when the ghost runs out and when the player crosses the finish line.
#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "model/car_data.h"

class RaceTimeController;

class ShadowAI : public engine::BaseBehaviour {
 public:
  explicit ShadowAI(CarDataCollection ghost) : data(std::move(ghost)) {}

  const CarDataCollection& Data() const { return data; }
  // The key pair and weight of the last frame, for the renderer's label and for tests.
  const CarData& Prev() const { return prev; }
  const CarData& Next() const { return next; }
  float T() const { return t; }

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }
  void OnStart() override;
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override { return {{"raceTime", raceTime != nullptr}}; }

 private:
  void Remove();

  RaceTimeController* raceTime = nullptr;
  CarDataCollection data;
  CarData prev;
  CarData next;
  float now = 0;
  float t = 0;
  bool removed_ = false;
  engine::Subscriptions subscriptions_;
};
