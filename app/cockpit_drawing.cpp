// The cockpit of the player's car: the steering wheel with its shift lights and the
// driver's arms reaching it, drawn on top of the car model. Shadow cars have none: they
// are see-through, and hands through a ghost's body read as clutter.
#include <cmath>

#include "app/gl.h"
#include "app/scene_renderer.h"
#include "car/car_cameras.h"
#include "car/steering_wheel.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace app {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

std::optional<CockpitPose> CockpitOf(const engine::GameObject& car, const engine::Engine& engine) {
  const auto* wheel = car.GetComponentInChildren<Race::SteeringWheel>(true);
  if (!wheel) return std::nullopt;
  CockpitPose cockpit;
  cockpit.wheelAt = wheel->transform().LocalPosition();
  cockpit.wheelRotation = wheel->transform().LocalRotation();
  if (const auto* lights = car.GetComponentInChildren<Race::SteeringWheelBehaviour>(true))
    cockpit.shiftLights = lights->Mesh();
  if (const auto* driver = car.GetComponentInChildren<Race::DriverAnimController>(true))
    cockpit.lean = driver->Parameter(driver->driverSteeringParameter);
  const auto* camera = engine.FindComponent<Race::CarCameras>();
  cockpit.driverView = camera && camera->Enabled() && camera->driverView && camera->target &&
                       camera->target->Parent() == &car;
  return cockpit;
}

void SceneRenderer::DrawCockpit(const Matrix4& pose, const CockpitPose& c, float alpha) {
  const Color carbon{0.08f, 0.08f, 0.09f, alpha}, grip{0.16f, 0.05f, 0.04f, alpha}, suit{0.16f, 0.2f, 0.34f, alpha},
      glove{0.05f, 0.05f, 0.05f, alpha};
  auto part = [&](Vector3 at, Quaternion r, Vector3 half, Color color, bool lit = false) {
    DrawBox(pose * ModelMatrix(at, r, half), color, lit);
  };
  const Quaternion r = c.wheelRotation;
  part(c.wheelAt, r, {0.095f, 0.05f, 0.018f}, carbon);                                      // the wheel's body
  part(c.wheelAt + r * Vector3{0, 0, -0.02f}, r, {0.045f, 0.028f, 0.003f}, {0.1f, 0.25f, 0.35f, alpha}, true);  // display
  Vector3 hands[2];
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    hands[i] = c.wheelAt + r * Vector3{side * 0.125f, -0.005f, -0.01f};
    part(hands[i], r, {0.022f, 0.05f, 0.025f}, grip);  // the grips
  }
  // Shift lights along the top: more of them as the engine winds up, all blue at the limit.
  const int lit = c.shiftLights == 0 ? 1 : c.shiftLights == 1 ? 3 : 5;
  for (int i = 0; i < 5; ++i) {
    const bool on = c.shiftLights == 3 || i < lit;
    const Color colour = c.shiftLights == 3 ? Color{0.2f, 0.4f, 1, alpha}
                         : i < 2            ? Color{0.1f, 0.95f, 0.2f, alpha}
                         : i < 4            ? Color{1, 0.8f, 0.1f, alpha}
                                            : Color{1, 0.1f, 0.1f, alpha};
    part(c.wheelAt + r * Vector3{(static_cast<float>(i) - 2) * 0.016f, 0.05f, -0.02f}, r, {0.006f, 0.005f, 0.004f},
         on ? colour : Color{0.15f, 0.15f, 0.15f, alpha}, on);
  }
  // The arms, from the shoulders to the hands on the grips.
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    const Vector3 shoulder{side * 0.17f, 0.47f, -0.42f};
    const Vector3 reach = hands[i] + Vector3{0, 0, -0.02f} - shoulder;
    const float length = reach.Magnitude();
    if (length < 1e-3f) continue;
    part(shoulder + reach * 0.5f, Quaternion::LookRotation(reach / length), {0.025f, 0.025f, length * 0.5f}, suit);
    part(hands[i] + r * Vector3{0, 0, -0.035f}, r, {0.025f, 0.03f, 0.02f}, glove);
  }
}

}  // namespace app
