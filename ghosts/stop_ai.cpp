/*
 * Takes the car over from its current controller and holds full brake, either on the finish event
 * or on a direct call to DoStop. The car's parts are looked up at takeover, on this object or its
 * parents.
 */
#include "ghosts/stop_ai.h"

#include <spdlog/spdlog.h>

#include "engine/game_object.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "race/checkpoint_controller.h"

void StopAI::OnEnable() {
  if (stopAtEndRace) subscriptions_.Add(FinishLineController::onFinished, [this](const LapResult&) { DoStop(); });
}

bool StopAI::TakeControl() {
  dynamics_ = gameObject().GetComponentInParent<Kestrix::Car::CarDynamics>();
  aiController_ = gameObject().GetComponentInParent<Kestrix::Car::AICarController>();
  drivetrain_ = gameObject().GetComponentInParent<Kestrix::Car::Drivetrain>();
  if (!dynamics_ || !aiController_ || !drivetrain_) {
    spdlog::error("StopAI on \"{}\" cannot stop the car: it needs the car's dynamics, ai controller and drivetrain",
                  gameObject().Name());
    return false;
  }
  // Held on the brake at a standstill, the automatic gearbox would otherwise back away.
  drivetrain_->automaticReverse = false;
  // The driver is set before the switch, so the "ai" controller already has its inputs when it
  // takes over.
  aiController_->SetDriver(this);
  dynamics_->SetController("ai");
  return true;
}

void StopAI::DoStop() {
  TakeControl();
  brakeInput = 1;
}
