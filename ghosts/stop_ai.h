#pragma once
// Brakes the player's car to a stop once it crosses the finish line: it takes the car
// over as the driver of its "ai" controller and answers full brake, nothing else. The
// results screen's display car has stopAtEndRace off and is stopped at once instead.
#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/vehicle/car_ai.h"

namespace Kestrix::Car {
class AICarController;
class CarDynamics;
class Drivetrain;
}  // namespace Kestrix::Car

class StopAI : public engine::BaseBehaviour, public Kestrix::Car::ICarAI {
 public:
  explicit StopAI(bool stopAtEndRace = true) : stopAtEndRace(stopAtEndRace) {}

  // Makes this the car's driver; false (logged) when the car lacks a part it needs.
  bool TakeControl();
  void DoStop();

  float GetThrottleInput() override { return throttleInput; }
  float GetBrakeInput() override { return brakeInput; }
  float GetSteerInput() override { return steerInput; }
  float GetHandbrakeInput() override { return handBrakeInput; }
  float GetClutchInput() override { return clutchInput; }
  bool IsEngineStarted() override { return engineStarted; }
  int GetTargetGear() override { return targetGear; }

  bool stopAtEndRace;

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  float throttleInput = 0;
  float brakeInput = 0;
  float steerInput = 0;
  float handBrakeInput = 0;
  float clutchInput = 0;
  bool engineStarted = false;
  int targetGear = 0;
  Kestrix::Car::CarDynamics* dynamics_ = nullptr;
  Kestrix::Car::AICarController* aiController_ = nullptr;
  Kestrix::Car::Drivetrain* drivetrain_ = nullptr;
  engine::Subscriptions subscriptions_;
};
