/*
 * Ties a game object to a Bullet rigid body for as long as the component is enabled. Enabling
 * gathers the box colliders on the object and below into one compound shape and registers the
 * body; disabling undoes this. In between, the physics world calls WriteBack after each step to
 * move the object. Without a Bullet body, velocities read as zero, and forces and velocity changes
 * do nothing.
 */
#include "engine/physics/rigid_body.h"

#include <spdlog/spdlog.h>

#include "engine/game_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene.h"

namespace engine {

RigidBody::RigidBody(float mass, RigidBodySettings settings) : mass_(mass), settings_(settings) {}

RigidBody::~RigidBody() {
  // world_ is already null if the component was disabled or the world died first. Otherwise body_
  // still exists here, since members are destroyed after this block.
  if (world_) world_->RemoveBody(*this);
}

void RigidBody::OnEnable() {
  PhysicsWorld* world = PhysicsWorld::Of(scene());
  if (!world) {
    spdlog::warn("RigidBody on \"{}\": the scene has no physics world; the body does not move",
                 gameObject().Name());
    return;
  }
  Build(*world);
}

void RigidBody::OnDisable() {
  // Removal comes first because it reads both body_ and colliders_. Below, the body goes before
  // the motion state and shape it points to.
  if (world_) world_->RemoveBody(*this);
  world_ = nullptr;
  for (Collider* c : colliders_) c->body_ = nullptr;
  colliders_.clear();
  body_.reset();
  motion_.reset();
  shape_.reset();
}

void RigidBody::Build(PhysicsWorld& world) {
  shape_ = std::make_unique<btCompoundShape>();
  const Vector3 origin = transform().Position();
  const Quaternion inverse = transform().Rotation().Inverse();
  for (Collider* c : gameObject().GetComponentsInChildren<Collider>()) {
    // Triggers and meshes stay out of the compound and are not attached to this body.
    if (!c->Enabled() || c->IsTrigger() || c->Shape().IsMesh()) continue;
    c->Unregister();  // a collider enabled before this body stood in the world on its own
    c->body_ = this;
    // Must stay in step with addChildShape below: ColliderOf uses the compound's child index as an
    // index into this list.
    colliders_.push_back(c);
    // Child poses are relative to the body: with the body unrotated at (0, 3, 0), a collider at
    // (0, 4, 0) lands at (0, 1, 0).
    const Vector3 localPosition = inverse * (c->transform().Position() - origin);
    const Quaternion localRotation = inverse * c->transform().Rotation();
    shape_->addChildShape(ToBullet(localPosition, localRotation), &c->BulletShape());
  }
  if (colliders_.empty()) {
    spdlog::warn("RigidBody on \"{}\" has no box collider on its object or below; it falls through everything",
                 gameObject().Name());
  }
  btVector3 inertia(0, 0, 0);
  if (settings_.inertiaOverride != Vector3{}) {
    inertia = ToBullet(settings_.inertiaOverride);
  } else if (mass_ > 0 && shape_->getNumChildShapes() > 0) {
    // Bullet treats the compound as one box around all children: a 100 kg cube with 1 m sides gets
    // 100 / 12 * (1 + 1), about 16.7, on each axis.
    shape_->calculateLocalInertia(mass_, inertia);
  }
  motion_ = std::make_unique<btDefaultMotionState>(ToBullet(origin, transform().Rotation()));
  btRigidBody::btRigidBodyConstructionInfo info(mass_, motion_.get(), shape_.get(), inertia);
  info.m_linearDamping = settings_.linearDamping;
  info.m_angularDamping = settings_.angularDamping;
  body_ = std::make_unique<btRigidBody>(info);
  body_->setUserPointer(this);
  body_->setUserIndex(1);
  body_->setActivationState(DISABLE_DEACTIVATION);  // a parked car still has to notice the lights
  world_ = &world;
  world.AddBody(*this);
}

void RigidBody::WriteBack() {
  if (!body_) return;
  const btTransform& t = body_->getWorldTransform();
  transform().SetPosition(FromBullet(t.getOrigin()));
  transform().SetRotation(FromBullet(t.getRotation()));
}

Vector3 RigidBody::Velocity() const { return body_ ? FromBullet(body_->getLinearVelocity()) : Vector3{}; }
Vector3 RigidBody::AngularVelocity() const { return body_ ? FromBullet(body_->getAngularVelocity()) : Vector3{}; }

Vector3 RigidBody::PointVelocity(Vector3 worldPoint) const {
  if (!body_) return {};
  // Bullet expects an offset from the centre of mass and adds spin to linear velocity. Spinning at
  // (0, 2, 0), a point 1 m along x gains (0, 0, -2).
  return FromBullet(body_->getVelocityInLocalPoint(ToBullet(worldPoint) - body_->getCenterOfMassPosition()));
}

void RigidBody::SetVelocity(Vector3 velocity) {
  if (body_) body_->setLinearVelocity(ToBullet(velocity));
}

void RigidBody::AddForce(Vector3 force) {
  if (body_) body_->applyCentralForce(ToBullet(force));
}

void RigidBody::AddForceAtPosition(Vector3 force, Vector3 worldPoint) {
  if (body_) body_->applyForce(ToBullet(force), ToBullet(worldPoint) - body_->getCenterOfMassPosition());
}

void RigidBody::Teleport(Vector3 position, Quaternion rotation) {
  transform().SetPosition(position);
  transform().SetRotation(rotation);
  if (!body_) return;
  // The body gets a unit rotation, and the motion state is set to match. The object's transform is
  // moved even when there is no body.
  const btTransform t = ToBullet(position, rotation.Normalized());
  body_->setWorldTransform(t);
  motion_->setWorldTransform(t);
  body_->setLinearVelocity({0, 0, 0});
  body_->setAngularVelocity({0, 0, 0});
  // Forces added before the move would otherwise still push the body in the next step.
  body_->clearForces();
}

}  // namespace engine
