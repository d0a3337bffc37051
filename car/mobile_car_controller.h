#pragma once
// The legacy touch controller, mode "mobile": tilt steering and screen-space button
// textures hit-tested against the raw touches, each texture faded while it is held.
// The control schemes use UICarController and FullUICarController instead; this one
// stays for the car's "mobile" mode.
#include "engine/vehicle/car_controller.h"
#include "options/steering_sensitivity.h"

namespace engine {
class Image;
}

namespace Race {

class MobileCarController : public Kestrix::Car::CarController {
 public:
  // A texture drawn on the screen; its rect is what a touch hits.
  struct TouchButton {
    engine::Image* texture = nullptr;
    float alphaButtonDown = 0.2f;
    float alphaButtonReleased = 0.3f;
  };

  std::string Mode() const override { return "mobile"; }
  void GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput, float& clutchInput,
                bool& startEngineInput, int& targetGear) override;

  TouchButton throttleButton;
  TouchButton brakeButton;
  TouchButton handbrakeButton;
  TouchButton gearUpButton;
  TouchButton gearDownButton;
  float SteerSensitivity = SteeringSensitivity::half;
};

}  // namespace Race
