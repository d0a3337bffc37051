#include "app/follow_camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "app/gantry.h"
#include "app/interpolated_pose.h"
#include "engine/physics/physics_world.h"
#include "engine/game_object.h"

namespace app {

float LerpAngle(float from, float to, float t) {
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return from + delta * engine::Clamp01(t);
}

engine::Vector3 FollowCamera::KeepClear(engine::Vector3 pivot, engine::Vector3 wanted, float dt) {
  const std::vector<engine::OrientedBox> boxes = SceneryBoxes(scene());
  engine::Vector3 position = wanted;
  // Overhead: a banner or a lamp above the lens, or about to be, pushes it down.
  for (const engine::OrientedBox& box : boxes) {
    const engine::Vector3 local = box.rotation.Inverse() * (position - box.center);
    const engine::Vector3& h = box.halfExtents;
    if (std::abs(local.x) > h.x + clearance || std::abs(local.z) > h.z + clearance) continue;
    const float gap = -h.y - local.y;  // below the box's underside
    if (gap >= 0 && gap < clearance) position.y = std::max(pivot.y, position.y - (clearance - gap));
  }
  // In the way: the nearest thing between the car and the lens.
  const engine::Vector3 way = position - pivot;
  const float length = way.Magnitude();
  float clear = 1;
  if (length > 1e-3f) {
    for (engine::OrientedBox box : boxes) {
      box.halfExtents += engine::Vector3{margin, margin, margin};
      if (auto enter = SegmentEntersBox(pivot, position, box)) clear = std::min(clear, *enter);
    }
    if (const auto* world = engine::PhysicsWorld::Of(scene())) {
      const auto hit = world->RayCastStatic(pivot, position);
      if (hit.collider) clear = std::min(clear, hit.fraction - margin / length);
    }
  }
  clear = std::clamp(clear, 0.1f, 1.0f);
  // In at once, out gently: a post flicking past does not make the view pump.
  pull_ = clear < pull_ ? clear : std::min(clear, pull_ + 1.5f * dt);
  return pivot + way * pull_;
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
  position = KeepClear(at + engine::Vector3{0, lookHeight, 0}, position, dt);
  engine::Transform& self = gameObject().transform();
  self.SetPosition(position);
  self.LookAt(at + engine::Vector3{0, lookHeight, 0});
  self.SetRotation(self.Rotation() * engine::Quaternion::Euler(-pitchAngle, 0, 0));
}

}  // namespace app
