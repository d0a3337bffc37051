/*
 * Turns the current touches and the device's tilt into one set of car inputs per call. Everything
 * is reset first, then each touch is tested against the button textures and can only switch inputs
 * on, so several fingers work together. Only after all touches are read are the target gear chosen
 * and the untouched buttons faded back.
 */
#include "car/mobile_car_controller.h"

#include <algorithm>
#include <limits>

#include "car/ui_car_controller.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Race {

namespace {

bool Hits(const MobileCarController::TouchButton& button, engine::Vector2 position) {
  // A button without a texture or a rect can't be hit, so unused buttons may be left unset.
  if (!button.texture) return false;
  const auto* rect = button.texture->gameObject().GetComponent<engine::RectTransform>();
  return rect && rect->ScreenRect().Contains(position);
}

void Fade(const MobileCarController::TouchButton& button, float alpha) {
  if (button.texture) button.texture->SetColor(button.texture->GetColor().WithAlpha(alpha));
}

void Press(const MobileCarController::TouchButton& button, float& value) {
  value = 1;
  Fade(button, button.alphaButtonDown);
}

}  // namespace

void MobileCarController::GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                                   float& clutchInput, bool& startEngineInput, int& targetGear) {
  clutchInput = 0;
  startEngineInput = false;
  // At a sensitivity of 2, a sideways 0.3 g steers 0.6, and anything from 0.5 g up is full lock.
  steerInput = std::clamp(SidewaysAcceleration() * SteerSensitivity, -1.0f, 1.0f);
  throttleInput = brakeInput = handbrakeInput = 0;
  bool up = false;
  bool down = false;

  if (const engine::Input* input = engine::Input::Current()) {
    for (const engine::Touch& touch : input->Touches()) {
      // A touch that ended this frame is still in the list and would otherwise hold its button for
      // one more frame.
      if (touch.phase == engine::TouchPhase::Ended) continue;
      if (Hits(throttleButton, touch.position)) Press(throttleButton, throttleInput);
      if (Hits(brakeButton, touch.position)) Press(brakeButton, brakeInput);
      if (Hits(handbrakeButton, touch.position)) Press(handbrakeButton, handbrakeInput);
      // A gear changes once per tap, not once per frame the finger stays down.
      if (touch.phase != engine::TouchPhase::Began) continue;
      if (Hits(gearUpButton, touch.position)) {
        Fade(gearUpButton, gearUpButton.alphaButtonDown);
        up = true;
      }
      if (Hits(gearDownButton, touch.position)) {
        Fade(gearDownButton, gearDownButton.alphaButtonDown);
        down = true;
      }
    }
  }

  targetGear = CurrentGear();
  // Tapping both gear buttons in the same frame cancels out and keeps the current gear.
  if (up && !down) ++targetGear;
  if (down && !up) --targetGear;

  // The smallest positive normal float. The inputs tested against it are exactly 0 or 1 here, so
  // being below it means not pressed.
  constexpr float held = std::numeric_limits<float>::min();
  if (throttleInput < held) Fade(throttleButton, throttleButton.alphaButtonReleased);
  if (brakeInput < held) Fade(brakeButton, brakeButton.alphaButtonReleased);
  if (handbrakeInput < held) Fade(handbrakeButton, handbrakeButton.alphaButtonReleased);
  // The flags are set only in the frame a tap begins, so a gear button returns to its released
  // look on the next call even if the finger stays down.
  if (!up) Fade(gearUpButton, gearUpButton.alphaButtonReleased);
  if (!down) Fade(gearDownButton, gearDownButton.alphaButtonReleased);
}

}  // namespace Race
