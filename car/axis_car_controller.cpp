/*
 * Turns named axes and buttons of the current input into the seven values the car asks for. The
 * requested gear starts as CurrentGear() and moves by one on the press edge of a shift button;
 * with an H-pattern drivetrain it comes from the held gate button instead. Without an input the
 * analogue values are zero, the starter is off and the gear stays as it is.
 */
#include "car/axis_car_controller.h"

#include <array>
#include <utility>

#include "engine/input.h"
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
  targetGear = CurrentGear();
  if (!input) {
    throttleInput = brakeInput = steerInput = handbrakeInput = clutchInput = 0;
    startEngineInput = false;
    return;
  }
  throttleInput = input->GetAxis(throttleAxis);
  brakeInput = input->GetAxis(brakeAxis);
  steerInput = input->GetAxis(steerAxis);
  handbrakeInput = input->GetAxis(handbrakeAxis);
  clutchInput = input->GetAxis(clutchAxis);
  startEngineInput = input->GetButton(startEngineButton);
  if (input->GetButtonDown(shiftUpButton)) ++targetGear;
  if (input->GetButtonDown(shiftDownButton)) --targetGear;

  const Kestrix::Car::Drivetrain* gearbox = drivetrain();
  // An H-pattern shifter overrides the steps counted above: the gear follows the held gate, and
  // with no gate held it is neutral. If "first" and "fourth" are both held, "first" is met earlier
  // in kGates and the gear is 2.
  if (gearbox && gearbox->hPatternShifter) {
    targetGear = Kestrix::Car::Drivetrain::kNeutral;
    for (const auto& [button, gear] : kGates) {
      if (input->GetButton(button)) {
        targetGear = gear;
        break;
      }
    }
  }
}

}  // namespace Race
