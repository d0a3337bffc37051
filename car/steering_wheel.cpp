/*
 * Turns the car's steer angle into the wheel's rotation and a smaller lean, picks the shift-light
 * look, and hands the lean to the driver's animation. DriverAnimController reads the `wheelSteer`
 * that SteeringWheel last wrote, so its value can be a frame old if it runs first.
 */
#include "car/steering_wheel.h"

#include <algorithm>

#include "car/acceleration_helper.h"
#include "engine/game_object.h"
#include "engine/vehicle/car_dynamics.h"

namespace Race {

void SteeringWheel::OnFrame() {
  if (!carController || !carController->IsActiveAndEnabled()) return;
  sign = invertRotation ? -1.0f : 1.0f;
  // The package's smoothed steering: the front wheels' angle as a share of full lock.
  const float lock = carController->Settings().maxSteerAngle;
  const float steering = lock > 0 ? std::clamp(carController->SteerAngle() / lock, -1.0f, 1.0f) : 0.0f;
  currentSteering = {0, 0, steering};
  lastSteering = AccelerationHelper::LowPassFilter(lastSteering, currentSteering, smoothingCoeficient);
  const float s = lastSteering.z;
  engine::Vector3 angles = transform().LocalEulerAngles();
  (rotateAroundY ? angles.y : angles.z) = z + maxSteeringAngle * s * sign;
  transform().SetLocalEulerAngles(angles);
  wheelSteer = z + s * sign * 10;
}

void SteeringWheelBehaviour::OnFrame() {
  if (!car) return;
  const float r = std::clamp(car->Rpm(), 0.0f, car->MaxRpm());
  // A speed equal to a threshold takes the higher look.
  mesh_ = r < mediumRpm ? lowRpmMesh : r < highRpm ? mediumRpmMesh : r < maxRpm ? highRpmMesh : maxRpmMesh;
}

float DriverAnimController::Parameter(const std::string& name) const {
  const auto found = parameters_.find(name);
  return found == parameters_.end() ? 0.0f : found->second;
}

void DriverAnimController::OnFrame() {
  if (!steeringWheel) return;
  steerInput = steeringWheel->wheelSteer;
  parameters_[driverSteeringParameter] = steerInput;
}

}  // namespace Race
