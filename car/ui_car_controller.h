#pragma once
// The car controllers of the two control schemes. Both read on-screen buttons through
// their UIItemController; the tilt scheme steers with the device's sideways
// acceleration, the touch scheme with two buttons at full lock. Neither changes gear:
// the car's automatic gearbox does that.
#include "engine/vehicle/car_controller.h"
#include "options/steering_sensitivity.h"

namespace engine {
class Button;
}

namespace Race {

// Tilt scheme, mode "ui".
class UICarController : public Kestrix::Car::CarController {
 public:
  std::string Mode() const override { return "ui"; }
  void GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput, float& clutchInput,
                bool& startEngineInput, int& targetGear) override;

  engine::Button* throttleButton = nullptr;
  engine::Button* brakeButton = nullptr;
  // Sideways g times this is the steering; 2 reaches full lock at half a g.
  float SteerSensitivity = SteeringSensitivity::half;
};

// Touch scheme, mode "fullUi". Holding KERS also opens the throttle.
class FullUICarController : public Kestrix::Car::CarController {
 public:
  std::string Mode() const override { return "fullUi"; }
  void GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput, float& clutchInput,
                bool& startEngineInput, int& targetGear) override;
  // Left wins when both are held; always full lock or straight.
  float GetSteerInput() const;

  engine::Button* throttleButton = nullptr;
  engine::Button* brakeButton = nullptr;
  engine::Button* steerLeftButton = nullptr;
  engine::Button* steerRightButton = nullptr;
  engine::Button* kersButton = nullptr;
};

// The device's sideways acceleration in g from the current input, 0 without one.
float SidewaysAcceleration();

}  // namespace Race
