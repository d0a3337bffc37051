#pragma once
// The input sources of a car. The car asks the one enabled controller whose mode it is
// set to for seven values once per frame; the controllers of the control schemes derive
// from CarController and override GetInput. After smoothing and driving aids the values
// the car applies are written back here, for the steering wheel and the dashboard.
#include <string>

#include "engine/component.h"
#include "engine/vehicle/car_ai.h"

namespace Kestrix::Car {

class Drivetrain;

class CarController : public engine::Component {
 public:
  // The mode name the car is switched to for this controller: "ui", "fullUi", "axis", "mobile", "ai".
  virtual std::string Mode() const = 0;
  // throttle, brake, handbrake and clutch 0..1; steer -1 (full left) to 1 (full right);
  // targetGear 0 reverse, 1 neutral, 2..7 first to sixth, the current gear for no change.
  virtual void GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                        float& clutchInput, bool& startEngineInput, int& targetGear) = 0;

  // The drivetrain on this controller's car (its object or a parent), for the current gear.
  Drivetrain* drivetrain() const;
  int CurrentGear() const;

  // What the car applies after smoothing and aids.
  float throttle = 0;
  float brake = 0;
  float steering = 0;
  float handbrake = 0;
  float clutch = 0;
};

// The "ai" mode: forwards whatever its driver answers.
class AICarController : public CarController {
 public:
  std::string Mode() const override { return "ai"; }
  void GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                float& clutchInput, bool& startEngineInput, int& targetGear) override;
  // Without a driver the car gets no throttle and keeps its gear.
  void SetDriver(ICarAI* driver) { driver_ = driver; }
  ICarAI* Driver() const { return driver_; }

 private:
  ICarAI* driver_ = nullptr;
};

}  // namespace Kestrix::Car
