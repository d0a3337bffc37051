/*
 * Finds the car's drivetrain for its controllers and answers the "ai" mode's input request from a
 * driver object. The drivetrain is looked up on each call, not stored.
 */
#include "engine/vehicle/car_controller.h"

#include "engine/game_object.h"
#include "engine/vehicle/drivetrain.h"

namespace Kestrix::Car {

Drivetrain* CarController::drivetrain() const { return gameObject().GetComponentInParent<Drivetrain>(); }

int CarController::CurrentGear() const {
  const Drivetrain* d = drivetrain();
  return d ? d->Gear() : Drivetrain::kNeutral;
}

void AICarController::GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                               float& clutchInput, bool& startEngineInput, int& targetGear) {
  if (!driver_) {
    // All seven outputs are written even without a driver. The target is the current gear because
    // the car treats a different number as a request to shift.
    throttleInput = brakeInput = steerInput = handbrakeInput = clutchInput = 0;
    startEngineInput = false;
    targetGear = CurrentGear();
    return;
  }
  throttleInput = driver_->GetThrottleInput();
  brakeInput = driver_->GetBrakeInput();
  steerInput = driver_->GetSteerInput();
  handbrakeInput = driver_->GetHandbrakeInput();
  clutchInput = driver_->GetClutchInput();
  startEngineInput = driver_->IsEngineStarted();
  targetGear = driver_->GetTargetGear();
}

}  // namespace Kestrix::Car
