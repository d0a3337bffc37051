/*
 * World values are worked out on each call by recursing up the parents, with nothing cached, so a
 * moved parent shows at once in its children. The world setters run the inverse and store a local
 * value.
 */
#include "engine/transform.h"

#include "engine/game_object.h"

namespace engine {

const Transform* Transform::ParentTransform() const {
  GameObject* parent = owner_.Parent();
  return parent ? &parent->transform() : nullptr;
}

Vector3 Transform::Position() const {
  const Transform* p = ParentTransform();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
  const Transform* p = ParentTransform();
  // With an unrotated parent at (10, 0, 0) and scale 2, world (14, 0, 0) is stored as (2, 0, 0).
  localPosition_ = p ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const {
  const Transform* p = ParentTransform();
  return p ? (p->Rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
  const Transform* p = ParentTransform();
  // World is parent times local, so the parent's inverse must be on the left.
  localRotation_ = (p ? p->Rotation().Inverse() * world : world).Normalized();
}

Vector3 Transform::LossyScale() const {
  const Transform* p = ParentTransform();
  return p ? p->LossyScale().Scale(localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return Position() + Rotation() * local.Scale(LossyScale());
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 s = LossyScale();
  Vector3 unrotated = Rotation().Inverse() * (world - Position());
  // A scale axis near zero can't be undone, so it gives 0 and not infinity.
  auto safe = [](float v, float d) { return std::fabs(d) > 1e-12f ? v / d : 0.0f; };
  return {safe(unrotated.x, s.x), safe(unrotated.y, s.y), safe(unrotated.z, s.z)};
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
  Vector3 dir = worldTarget - Position();
  // A target at the object's own position gives no direction, so the rotation is kept.
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

}  // namespace engine
