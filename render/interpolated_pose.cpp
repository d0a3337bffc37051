/*
 * Stores an object's pose as each physics step begins, then blends from it to the transform's
 * current pose by the share of a step the clock has run since. The free functions at the end read
 * that blend, or the bare transform when the component is absent or disabled.
 */
#include "render/interpolated_pose.h"

#include "engine/engine.h"
#include "engine/game_object.h"

namespace render {

// Physics steps run the components before the world moves, so this is the pose the
// coming step starts from.
void InterpolatedPose::OnPhysicsStep() {
  previousPosition_ = gameObject().transform().Position();
  previousRotation_ = gameObject().transform().Rotation();
  stepped_ = true;
}

float InterpolatedPose::Fraction() const {
  const engine::Time& t = engine().time();
  // With no step taken there is no earlier pose to blend from, and a zero step length cannot be
  // divided by. At time 0.03 with the last 0.02 s step at 0.02, the result is 0.5.
  if (!stepped_ || t.fixedDeltaTime <= 0) return 1;
  return engine::Clamp01(static_cast<float>((t.time - t.fixedTime) / t.fixedDeltaTime));
}

engine::Vector3 InterpolatedPose::Position() const {
  const engine::Vector3 latest = gameObject().transform().Position();
  return stepped_ ? engine::Vector3::LerpUnclamped(previousPosition_, latest, Fraction()) : latest;
}

engine::Quaternion InterpolatedPose::Rotation() const {
  const engine::Quaternion latest = gameObject().transform().Rotation();
  return stepped_ ? engine::Quaternion::Slerp(previousRotation_, latest, Fraction()) : latest;
}

engine::Vector3 DrawnPosition(const engine::GameObject& object) {
  const auto* pose = object.GetComponent<InterpolatedPose>();
  return pose && pose->Enabled() ? pose->Position() : object.transform().Position();
}

engine::Quaternion DrawnRotation(const engine::GameObject& object) {
  const auto* pose = object.GetComponent<InterpolatedPose>();
  return pose && pose->Enabled() ? pose->Rotation() : object.transform().Rotation();
}

}  // namespace render
