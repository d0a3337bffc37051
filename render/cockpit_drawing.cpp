// The cockpit of the player's car: the steering wheel model with its shift lights and
// the driver's gloves, and the car model's arm stretched from each shoulder to a grip,
// drawn on top of the car. Shadow cars have none: they
// are see-through, and hands through a ghost's body read as clutter.
#include <cmath>

#include "render/gl.h"
#include "render/gpu_model.h"
#include "render/scene_renderer.h"
#include "car/car_cameras.h"
#include "car/steering_wheel.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace render {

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
  const CarParts& p = Parts();
  const Matrix4 wheel = pose * ModelMatrix(c.wheelAt, c.wheelRotation, Vector3::One());
  const CarLook plain;
  DrawNode(*p.wheel, wheel * p.wheel->local, alpha, plain);
  for (const GpuNode* node : {p.grips[0], p.grips[1], p.gloves[0], p.gloves[1]})
    DrawNode(*node, wheel * node->local, alpha, plain);
  // Shift lights along the top: more of them as the engine winds up, all blue at the limit.
  const int lit = c.shiftLights == 0 ? 1 : c.shiftLights == 1 ? 3 : 5;
  for (int i = 0; i < 5; ++i) {
    const bool on = c.shiftLights == 3 || i < lit;
    const Color colour = c.shiftLights == 3 ? Color{0.2f, 0.4f, 1, alpha}
                         : i < 2            ? Color{0.1f, 0.95f, 0.2f, alpha}
                         : i < 4            ? Color{1, 0.8f, 0.1f, alpha}
                                            : Color{1, 0.1f, 0.1f, alpha};
    DrawNode(*p.shiftLights[i], wheel * p.shiftLights[i]->local, alpha, plain, nullptr, on ? &colour : nullptr);
  }
  // The arms, from the shoulders to the hands on the grips.
  for (int i = 0; i < 2; ++i) {
    const Vector3 shoulder = p.shoulders[i]->node->translation;
    const Vector3 hand = c.wheelAt + c.wheelRotation * p.grips[i]->node->translation;
    const Vector3 reach = hand + Vector3{0, 0, -0.02f} - shoulder;
    const float length = reach.Magnitude();
    if (length < 1e-3f) continue;
    DrawNode(*p.arm,
             pose * ModelMatrix(shoulder + reach * 0.5f, Quaternion::LookRotation(reach / length), {1, 1, length}) *
                 p.arm->local,
             alpha, plain);
  }
}

}  // namespace render
