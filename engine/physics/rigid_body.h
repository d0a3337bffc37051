#pragma once
// A body the physics world moves. Its shape is made of the colliders on its object and
// its descendants when it is enabled; the object's origin is the centre of mass. After
// every physics step the body's pose is written back to the object's transform.
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

class btRigidBody;
class btCompoundShape;
class btDefaultMotionState;

namespace engine {

class Collider;
class PhysicsWorld;

struct RigidBodySettings {
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  // Zero: from the colliders' boxes.
  Vector3 inertiaOverride{};
};

class RigidBody : public Component {
 public:
  explicit RigidBody(float mass, RigidBodySettings settings = {});
  ~RigidBody() override;

  float Mass() const { return mass_; }
  // The Bullet body, or nullptr while this component is not in a world.
  btRigidBody* Body() const { return body_.get(); }
  PhysicsWorld* World() const { return world_; }
  const std::vector<Collider*>& Colliders() const { return colliders_; }

  Vector3 Velocity() const;
  Vector3 AngularVelocity() const;
  Vector3 PointVelocity(Vector3 worldPoint) const;
  void SetVelocity(Vector3 velocity);
  // Forces last for the next physics step only.
  void AddForce(Vector3 force);
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint);
  // Moves the body and its object at once and stops it.
  void Teleport(Vector3 position, Quaternion rotation);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  void Build(PhysicsWorld& world);
  void WriteBack();

  float mass_;
  RigidBodySettings settings_;
  PhysicsWorld* world_ = nullptr;
  std::vector<Collider*> colliders_;
  std::unique_ptr<btCompoundShape> shape_;
  std::unique_ptr<btDefaultMotionState> motion_;
  std::unique_ptr<btRigidBody> body_;
};

}  // namespace engine
