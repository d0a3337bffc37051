/*
 * Keeps a camera on a sphere round its target. OnOrbit and OnZoom only change yaw, pitch and
 * distance; OnFrame then moves the transform part of the way to the pose these give. TouchScreen
 * turns finger movement into orbit and zoom amounts, which reach a CameraMove once its methods are
 * subscribed to the events.
 */
#include "customizations/camera_move.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"

namespace Kestrix::Customizations {

void CameraMove::OnStart() {
  const engine::Vector3 angles = gameObject().transform().Rotation().EulerAngles();
  yaw = angles.y;
  pitch = angles.x;
  // From its first frame where its angles put it: easing there from wherever the scene
  // placed it would swing the lens through the car, and the first screen would show
  // a wheel or nothing at all.
  if (target) gameObject().transform().SetPosition(GoalPosition());
}

void CameraMove::OnOrbit(float x, float y) {
  yaw += xSpeed * x;
  pitch -= ySpeed * y;
  if (pitch < -360) pitch += 360;
  if (pitch > 360) pitch -= 360;
  pitch = std::clamp(pitch, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
}

void CameraMove::OnZoom(float amount) {
  // The amount is a share of the present distance: at 1.5, an amount of 0.2 gives 1.2.
  distance = std::clamp(distance - distance * amount, minDistance, maxDistance);
}

engine::Vector3 CameraMove::GoalPosition() const {
  const engine::Vector3 centre = target ? target->transform().Position() : engine::Vector3{};
  return centre + GoalRotation() * engine::Vector3{0, 0, -distance};
}

void CameraMove::OnFrame() {
  if (!target) return;
  engine::Transform& t = gameObject().transform();
  // At 60 frames a second and speed 5, each frame covers a twelfth of the way left.
  const float f = engine().time().deltaTime * static_cast<float>(cameraSpeed);
  t.SetPosition(engine::Vector3::Lerp(t.Position(), GoalPosition(), f));
  t.SetRotation(engine::Quaternion::Slerp(t.Rotation(), GoalRotation(), f));
}

void TouchScreen::OnDrag(const std::vector<Touch>& touches) {
  auto moved = [](const Touch& t) { return t.delta.x != 0 || t.delta.y != 0; };
  if (touches.size() == 1 && moved(touches[0])) {
    OnOrbit.Invoke(touches[0].delta.x * OrbitSpeed, touches[0].delta.y * OrbitSpeed);
  } else if (touches.size() == 2 && (moved(touches[0]) || moved(touches[1]))) {
    auto length = [](engine::Vector2 a, engine::Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
    const float now = length(touches[0].position, touches[1].position);
    // Taking off this frame's movement gives the earlier gap: 200 px growing to 240 raises 40 *
    // 0.005 = 0.2.
    const float before = length(touches[0].position - touches[0].delta, touches[1].position - touches[1].delta);
    OnZoom.Invoke((now - before) * ZoomSpeed);
  }
}

}  // namespace Kestrix::Customizations
