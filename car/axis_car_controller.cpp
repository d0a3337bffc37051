/*
 * Turns the named axes and buttons of the current input into one set of pedal, steering and gear
 * requests. Pedals and clutch pass through unchanged on each call, while the steering axis is
 * advanced over elapsed time and its result kept for further calls in the same frame. The gear
 * request starts from the current gear and is then changed by the shift buttons, or replaced
 * outright when the gearbox has an H-pattern shifter.
 */
#include "car/axis_car_controller.h"

#include <array>
#include <cmath>
#include <utility>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"

namespace Race {

namespace {
// An H-pattern shifter: each gate is a button, checked in this order.
constexpr std::array<std::pair<const char*, int>, 8> kGates{{{"reverse", 0},
                                                             {"neutral", 1},
                                                             {"first", 2},
                                                             {"second", 3},
                                                             {"third", 4},
                                                             {"fourth", 5},
                                                             {"fifth", 6},
                                                             {"sixth", 7}}};
}  // namespace

void AxisCarController::GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                                 float& clutchInput, bool& startEngineInput, int& targetGear) {
  const engine::Input* input = engine::Input::Current();
  // Set before the input check, so the early return still hands back a gear along with its zeroed
  // pedals.
  targetGear = CurrentGear();
  if (!input) {
    throttleInput = brakeInput = steerInput = handbrakeInput = clutchInput = 0;
    startEngineInput = false;
    return;
  }
  throttleInput = input->GetAxis(throttleAxis);
  brakeInput = input->GetAxis(brakeAxis);
  const engine::Time& clock = engine().time();
  if (clock.frameCount != steeredFrame_) {
    // Game time since the last poll, so a car that skipped polls is not left behind; a
    // long gap (a car switched back to this mode) counts as one frame.
    const double since = steeredAt_ < 0 ? clock.deltaTime : clock.time - steeredAt_;
    // A poll 0.06 s after the last one steps the steering by 0.06 s; one after 5 s steps it by a
    // single deltaTime.
    const float dt = since > 0.25 ? clock.deltaTime : static_cast<float>(since);
    steeredFrame_ = clock.frameCount;
    steeredAt_ = clock.time;
    steer_ = steering_.Step(input->GetAxis(steerAxis), UsableLock(), SteerSensitivity, dt);
  }
  steerInput = steer_;
  handbrakeInput = input->GetAxis(handbrakeAxis);
  clutchInput = input->GetAxis(clutchAxis);
  startEngineInput = input->GetButton(startEngineButton);
  if (input->GetButtonDown(shiftUpButton)) ++targetGear;
  if (input->GetButtonDown(shiftDownButton)) --targetGear;

  const Kestrix::Car::Drivetrain* gearbox = drivetrain();
  if (gearbox && gearbox->hPatternShifter) {
    // The gate held down decides alone: with none pressed the request is neutral, whatever the
    // shift buttons did above.
    targetGear = Kestrix::Car::Drivetrain::kNeutral;
    for (const auto& [button, gear] : kGates) {
      if (input->GetButton(button)) {
        targetGear = gear;
        break;
      }
    }
  }
}

float AxisCarController::UsableLock() const {
  const auto* car = gameObject().GetComponentInParent<Kestrix::Car::CarDynamics>();
  if (!car || car->Settings().maxSteerAngle <= 0) return 1;
  // A limit of 10 against a full lock of 40 gives 0.25. The speed's sign is dropped, so reversing
  // is limited like driving forwards.
  return car->SteerLimit(std::abs(car->Speed())) / car->Settings().maxSteerAngle;
}

}  // namespace Race
