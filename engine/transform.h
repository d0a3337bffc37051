/*
 * Three local values are the whole state; the rest is derived through the owner's parent. Because
 * a world setter keeps only the resulting local value, moving the parent afterwards moves this
 * object too.
 */
#pragma once
// Where an object is. Local values are relative to the parent; world values are
// derived through the parent chain (scale, then rotation, then translation).
#include "engine/math.h"

namespace engine {

// A forward declaration is enough, as only a reference is used here.
class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  Quaternion LocalRotation() const { return localRotation_; }
  // Normalizing keeps the stored rotation at unit length, so it turns vectors without stretching
  // them.
  void SetLocalRotation(Quaternion q) { localRotation_ = q.Normalized(); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }

  Vector3 Position() const;
  void SetPosition(Vector3 world);
  Quaternion Rotation() const;
  void SetRotation(Quaternion world);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  // Multiplies the scales axis by axis and ignores rotations between the levels, so it is inexact
  // under a rotated parent with uneven scale.
  Vector3 LossyScale() const;

  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }

  void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());
  // The offset is along world axes, whatever way the object faces.
  void Translate(Vector3 worldOffset) { SetPosition(Position() + worldOffset); }
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  // Directions take only the rotation; position and scale don't apply, unlike in TransformPoint.
  Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return Rotation().Inverse() * world; }

  GameObject& gameObject() const { return owner_; }

 private:
  const Transform* ParentTransform() const;

  // A reference can't be reseated, so a transform belongs to one object for life.
  GameObject& owner_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
};

}  // namespace engine
