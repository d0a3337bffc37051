#pragma once
// The steering wheel in the cockpit, its shift lights, and the driver turning it. The wheel model turns
// with the car's smoothed steering, eased once more so that a flick of the keys does not
// make it twitch, by up to `maxSteeringAngle` either way; the driver's animation reads
// the wheel's `wheelSteer` (a few degrees of lean into the turn) as its steering parameter.
#include <map>
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace Kestrix::Car {
class CarDynamics;
}

namespace Race {

class SteeringWheel : public engine::Component {
 public:
  explicit SteeringWheel(Kestrix::Car::CarDynamics* carController) : carController(carController) {}

  float maxSteeringAngle = 270;  // degrees at full lock
  bool rotateAroundY = false;
  bool invertRotation = false;
  Kestrix::Car::CarDynamics* carController;
  float z = 0;  // rest angle, degrees
  float sign = 1;
  float wheelSteer = 0;
  engine::Vector3 lastSteering;
  engine::Vector3 currentSteering;
  float smoothingCoeficient = 0.3f;

 protected:
  void OnFrame() override;
};

// The wheel's shift lights: which of its four looks it shows by engine speed (the
// engine speed clamped to the car's maximum).
class SteeringWheelBehaviour : public engine::Component {
 public:
  explicit SteeringWheelBehaviour(Kestrix::Car::CarDynamics* car) : car(car) {}

  int lowRpmMesh = 0, mediumRpmMesh = 1, highRpmMesh = 2, maxRpmMesh = 3;
  float mediumRpm = 6500, highRpm = 9000, maxRpm = 11000;
  Kestrix::Car::CarDynamics* car;

  int Mesh() const { return mesh_; }

 protected:
  void OnFrame() override;

 private:
  int mesh_ = 0;
};

class DriverAnimController : public engine::Component {
 public:
  explicit DriverAnimController(SteeringWheel* steeringWheel) : steeringWheel(steeringWheel) {}

  SteeringWheel* steeringWheel;
  std::string driverSteeringParameter = "Steering";
  float steerInput = 0;

  // The driver's animation parameters as last set (0 for one never set).
  float Parameter(const std::string& name) const;

 protected:
  void OnFrame() override;

 private:
  std::map<std::string, float> parameters_;
};

}  // namespace Race
