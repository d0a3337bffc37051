#pragma once
// The keyboard and gamepad controller, mode "axis": every value comes raw from a named
// axis or button of the input, so the desktop's key and stick mapping decides the feel.
#include <string>

#include "engine/vehicle/car_controller.h"

namespace Race {

class AxisCarController : public Kestrix::Car::CarController {
 public:
  std::string Mode() const override { return "axis"; }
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
};

}  // namespace Race
