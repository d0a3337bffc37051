/*
 * Runs the boost from input to drivetrain and gauge. Each frame KersBehaviour asks its input
 * component for down, held and up, adds or takes back the extra power and torque, and counts the
 * time used. It then writes the share left into the gauge component, whose own frame step passes
 * angle, length and colour to the image.
 */
#include "car/kers.h"

#include <algorithm>

#include "car/ui_item_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include <spdlog/spdlog.h>
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/vehicle/drivetrain.h"

namespace Race {

namespace {
const engine::Input* CurrentInput() { return engine::Input::Current(); }
}  // namespace

bool KersAxisInputBehaviour::isKeyDown() {
  const engine::Input* in = CurrentInput();
  return in && in->GetButtonDown("Kers");
}
bool KersAxisInputBehaviour::isKey() {
  const engine::Input* in = CurrentInput();
  return in && in->GetButton("Kers");
}
bool KersAxisInputBehaviour::isKeyUp() {
  const engine::Input* in = CurrentInput();
  return in && in->GetButtonUp("Kers");
}

bool KersButtonInputBehaviour::Held() const {
  const engine::Input* in = CurrentInput();
  return GetButtonInput(kersButton) > 0 || (in && in->GetButton("Kers"));
}

// Sets the latch that isKey reports, so this must be asked before isKey for a press to count in
// its first frame. While the latch is set, further calls return false.
bool KersButtonInputBehaviour::isKeyDown() {
  if (isPressed || !Held()) return false;
  isPressed = true;
  return true;
}

bool KersButtonInputBehaviour::isKeyUp() {
  // Both sources must be let go: releasing the screen button while the named button is still held
  // does not end the press.
  if (!isPressed || Held()) return false;
  isPressed = false;
  return true;
}

void KersInterfaceBehaviour::OnCreate() {
  // The image's material floats are its own, so this gauge is the only one they change.
  if (!image) image = gameObject().GetComponent<engine::Image>();
}

void KersInterfaceBehaviour::OnFrame() {
  SetAngle();
  SetLength();
  SetColor();
}

void KersInterfaceBehaviour::SetAngle() {
  if (image) image->SetMaterialFloat("_Angle", AngleToRadians(startAtAngle));
}

void KersInterfaceBehaviour::SetLength() {
  if (image) image->SetMaterialFloat("_Length", AngleToRadians(length));
}

void KersInterfaceBehaviour::SetColor() {
  if (!image) return;
  const float t = engine::Clamp01(relativeLength);
  image->SetColor({engine::Lerp(empty.r, full.r, t), engine::Lerp(empty.g, full.g, t), engine::Lerp(empty.b, full.b, t),
                   engine::Lerp(empty.a, full.a, t)});
}

void KersBehaviour::OnCreate() {
  const std::string wanted =
      std::string("Kers") + (controller == Controller::Axis ? "Axis" : "Button") + "InputBehaviour";
  // The match is by exact type name, so an input component of the other kind on the same object is
  // ignored. With no match input stays null, and UserInput then does nothing.
  for (engine::Component* c : gameObject().GetComponents<engine::Component>())
    if (c->TypeName() == wanted) input = dynamic_cast<KersInput*>(c);
  if (!input) spdlog::error("KERS: no {} on {}", wanted, gameObject().Name());
  // A store of no time would divide by zero in the gauge and could never boost anyway.
  if (!(capacity > 0)) capacity = 1;
}

void KersBehaviour::OnStart() {
  // Remembers the full arc before the first frame update overwrites the gauge's length with a
  // scaled one.
  maximalLength = KersInterface ? KersInterface->length : 0;
  boosting_ = false;
}

void KersBehaviour::OnFrame() {
  UserInput();
  UpdateInterfaceValues();
}

void KersBehaviour::OnDestroy() {
  // The drivetrain outlives a dashboard taken down mid-boost only in tests and tools;
  // give it back its own maxima there too.
  if (boosting_) RemoveBoost();
}

// Adds to the drivetrain's current maxima, and RemoveBoost subtracts the same fields. Changing the
// car or the added amounts during a boost would leave the maxima off after it ends.
void KersBehaviour::AddBoost() {
  if (!car) return;
  car->maxPower += addedPower;
  car->maxTorque += addedTorque;
}

void KersBehaviour::RemoveBoost() {
  boosting_ = false;
  if (!car) return;
  car->maxPower -= addedPower;
  car->maxTorque -= addedTorque;
}

void KersBehaviour::UserInput() {
  if (!input || depleted >= capacity) return;
  if (input->isKeyDown()) {
    AddBoost();
    boosting_ = true;
  }
  // The cap makes the store end exactly at capacity, so the gauge never goes below zero. The next
  // line then ends the boost in the same frame, which matters because later frames return early.
  if (input->isKey()) depleted = std::min(depleted + engine().time().deltaTime, capacity);
  if ((input->isKeyUp() || depleted >= capacity) && boosting_) RemoveBoost();
}

void KersBehaviour::UpdateInterfaceValues() {
  // With a capacity of 6 and 1.5 s used, x is 0.75, and a full arc of 270 degrees shrinks to
  // 202.5.
  const float x = (capacity - depleted) / capacity;
  if (!KersInterface) return;
  KersInterface->length = x * maximalLength;
  KersInterface->relativeLength = x;
}

}  // namespace Race
