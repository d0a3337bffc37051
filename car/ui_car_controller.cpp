/*
 * Fills the car's inputs from on-screen buttons, each read as 0 or 1, with steering from tilt in
 * one controller and from two buttons in the other. Every output is written on each call, and the
 * target gear is the current one, so neither asks for a shift.
 */
#include "car/ui_car_controller.h"

#include <algorithm>

#include "car/ui_item_controller.h"
#include "engine/input.h"

namespace Race {

float SidewaysAcceleration() {
  const engine::Input* input = engine::Input::Current();
  // Without a current input the tilt reads level, so the car steers straight.
  return input ? input->Acceleration().x : 0.0f;
}

void UICarController::GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                               float& clutchInput, bool& startEngineInput, int& targetGear) {
  clutchInput = 0;
  startEngineInput = false;
  steerInput = std::clamp(SidewaysAcceleration() * SteerSensitivity, -1.0f, 1.0f);
  handbrakeInput = 0;
  throttleInput = GetButtonInput(throttleButton);
  brakeInput = GetButtonInput(brakeButton);
  targetGear = CurrentGear();
}

float FullUICarController::GetSteerInput() const {
  if (GetButtonInput(steerLeftButton) > 0) return -1;
  return GetButtonInput(steerRightButton);
}

void FullUICarController::GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                                   float& clutchInput, bool& startEngineInput, int& targetGear) {
  clutchInput = 0;
  startEngineInput = false;
  steerInput = GetSteerInput();
  // Taking the larger value keeps the throttle at 1, not 2, when both buttons are held.
  throttleInput = std::max(GetButtonInput(throttleButton), GetButtonInput(kersButton));
  brakeInput = GetButtonInput(brakeButton);
  handbrakeInput = 0;
  targetGear = CurrentGear();
}

}  // namespace Race
