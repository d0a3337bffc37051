#include "app/follow_camera.h"

#include <cmath>

#include "engine/engine.h"
#include "app/interpolated_pose.h"
#include "engine/game_object.h"

namespace app {

float LerpAngle(float from, float to, float t) {
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return from + delta * engine::Clamp01(t);
}

void FollowCamera::OnLateFrame() {
  if (!target) return;
  const engine::Vector3 at = DrawnPosition(*target);
  const engine::Vector3 forward = DrawnRotation(*target) * engine::Vector3::Forward();
  const float wantedYaw = std::atan2(forward.x, forward.z) * engine::kRad2Deg;
  const float wantedHeight = at.y + height;
  const float dt = engine().time().deltaTime;
  if (!placed_) {
    // The first frame starts where the chase would settle, not swinging in from the origin.
    yaw_ = wantedYaw;
    height_ = wantedHeight;
    placed_ = true;
  }
  yaw_ = LerpAngle(yaw_, wantedYaw, rotationDamping * dt);
  height_ = engine::Lerp(height_, wantedHeight, heightDamping * dt);

  const engine::Vector3 back = engine::Quaternion::Euler(0, yaw_, 0) * engine::Vector3::Forward() * -distance;
  engine::Vector3 position = at + back;
  position.y = height_;
  engine::Transform& self = gameObject().transform();
  self.SetPosition(position);
  self.LookAt(at + engine::Vector3{0, lookHeight, 0});
  self.SetRotation(self.Rotation() * engine::Quaternion::Euler(-pitchAngle, 0, 0));
}

}  // namespace app
