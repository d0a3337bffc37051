#pragma once
// The keyboard and gamepad controller, mode "axis". Throttle, brake, handbrake and
// clutch come straight from their named axes, so a gamepad's triggers are as analogue as
// the pedals they stand for and a key is all or nothing. The steering axis goes through
// KeyboardSteering: a key's lock builds up and lets go over a fraction of a second, a
// stick's follows how far it is pushed, and both reach only as far as the car can use at
// its speed. SteerSensitivity (the option's multiplier) sets how quickly.
#include <cstdint>
#include <string>

#include "car/keyboard_steering.h"
#include "engine/vehicle/car_controller.h"
#include "options/steering_sensitivity.h"

namespace Race {

class AxisCarController : public Kestrix::Car::CarController {
 public:
  std::string Mode() const override { return "axis"; }
  // The steering moves on once per frame, however often the car asks.
  void GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput, float& clutchInput,
                bool& startEngineInput, int& targetGear) override;

  std::string throttleAxis = "Throttle";
  std::string brakeAxis = "Brake";
  std::string steerAxis = "Horizontal";
  std::string handbrakeAxis = "Handbrake";
  std::string clutchAxis = "Clutch";
  std::string shiftUpButton = "ShiftUp";
  std::string shiftDownButton = "ShiftDown";
  std::string startEngineButton = "StartEngine";
  float SteerSensitivity = SteeringSensitivity::half;

  // The fraction of the full lock the car can use at its speed now (1 without a car).
  float UsableLock() const;
  const KeyboardSteering& Steering() const { return steering_; }

 protected:
  void OnEnable() override {
    steering_.Reset();
    steeredAt_ = -1;
  }

 private:
  KeyboardSteering steering_;
  std::uint64_t steeredFrame_ = ~0ull;
  double steeredAt_ = -1;
  float steer_ = 0;
};

}  // namespace Race
