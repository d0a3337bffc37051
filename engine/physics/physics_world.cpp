/*
 * Runs a Bullet dynamics world for a scene and turns its contact manifolds into enter, stay and
 * exit calls on components. Bullet objects lead back to engine objects through their user pointer:
 * user index 0 marks a Collider, another value a RigidBody, and ColliderOf decodes this for rays
 * and contacts alike. Simulate steps Bullet, has the bodies write back their poses and then calls
 * ReportContacts, so handlers run after the write-back. touching_ carries the pairs from one step
 * to the next, and Forget drops a departing collider's pairs from it, which also cancels that
 * collider's enter and stay reports still waiting in the current step.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <LinearMath/btPoolAllocator.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/game_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene.h"

namespace engine {

namespace {

// Contact points further apart than this are Bullet's look-ahead, not a touch.
constexpr float kTouchDistance = 0.001f;

// Every enabled component of the collider's object, then of its body's object.
std::vector<Component*> Recipients(const Collider& collider) {
  // Collected before any handler runs, so a handler that adds a component does not change the list
  // being walked.
  std::vector<Component*> out;
  auto add = [&out](const GameObject& object) {
    for (const auto& c : object.Components())
      if (c->IsActiveAndEnabled()) out.push_back(c.get());
  };
  add(collider.gameObject());
  // A collider on the body's own object would otherwise put the same components in the list twice.
  if (RigidBody* body = collider.AttachedBody(); body && &body->gameObject() != &collider.gameObject())
    add(body->gameObject());
  return out;
}

using PairKey = std::pair<const Collider*, const Collider*>;

// One touching pair, with a the lower pointer. Point and normal come from the first contact point
// found for the pair; impulse is the sum over its points.
struct Touch {
  Collider* a = nullptr;
  Collider* b = nullptr;
  Vector3 point;
  Vector3 normalOnB;  // from b towards a
  float impulse = 0;
};

// Sizes below 1 are raised to 1, so a setting of 0 or -5 still gives a pool of one element.
btDefaultCollisionConstructionInfo ConstructionInfo(PhysicsPools pools) {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = std::max(1, pools.contactManifolds);
  info.m_defaultMaxCollisionAlgorithmPoolSize = std::max(1, pools.collisionAlgorithms);
  return info;
}

}  // namespace

// The world keeps raw pointers to the four parts before it. Members are built in the header's
// order and destroyed in reverse, so those parts must stay declared ahead of world_.
PhysicsWorld::PhysicsWorld(Vector3 gravity, PhysicsPools pools)
    : configuration_(std::make_unique<btDefaultCollisionConfiguration>(ConstructionInfo(pools))),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get())),
      ghostCallback_(std::make_unique<btGhostPairCallback>()) {
  world_->setGravity(ToBullet(gravity));
  // Bullet's ghost objects learn of their overlaps through this callback; without it their overlap
  // lists stay empty.
  broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostCallback_.get());
}

PhysicsWorld::~PhysicsWorld() {
  // Whatever is still registered belongs to components that outlive the world.
  for (RigidBody* body : bodies_) {
    world_->removeRigidBody(body->body_.get());
    body->world_ = nullptr;
  }
  // Backwards, because each removal shortens the array being indexed.
  for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i) {
    btCollisionObject* object = world_->getCollisionObjectArray()[i];
    // The user pointer is untyped, so the index must be tested before the cast to Collider.
    if (object->getUserIndex() == 0 && object->getUserPointer())
      static_cast<Collider*>(object->getUserPointer())->world_ = nullptr;
    world_->removeCollisionObject(object);
  }
}

int PhysicsWorld::PooledManifolds() const {
  const btPoolAllocator* pool = configuration_->getPersistentManifoldPool();
  return pool->getUsedCount();
}

// Counts every live manifold, pooled or not. With a pool of one and four manifolds this gives 4
// and PooledManifolds() gives 1.
int PhysicsWorld::ContactManifolds() const { return dispatcher_->getNumManifolds(); }

PhysicsWorld* PhysicsWorld::Of(const Scene& scene) { return dynamic_cast<PhysicsWorld*>(scene.Physics()); }

void PhysicsWorld::AddStatic(Collider& collider, btCollisionObject& object) {
  // Bullet pairs two objects only if each one's group is in the other's mask. A static (group 1,
  // mask 2) and a trigger (group 4, mask 2) therefore never pair, while a body (group 2, mask 7)
  // pairs with both.
  if (collider.IsTrigger())
    world_->addCollisionObject(&object, kTriggerGroup, kBodyGroup);
  else
    world_->addCollisionObject(&object, kStaticGroup, kBodyGroup);
}

// Exits are worked out from touching_, so a pair dropped here gets no exit report.
void PhysicsWorld::RemoveStatic(Collider& collider, btCollisionObject& object) {
  world_->removeCollisionObject(&object);
  Forget(&collider);
}

void PhysicsWorld::AddBody(RigidBody& body) {
  world_->addRigidBody(body.body_.get(), kBodyGroup, kStaticGroup | kBodyGroup | kTriggerGroup);
  bodies_.push_back(&body);
}

void PhysicsWorld::RemoveBody(RigidBody& body) {
  world_->removeRigidBody(body.body_.get());
  std::erase(bodies_, &body);
  // Needs colliders_ still filled, so the body must be removed before that list is cleared.
  for (const Collider* c : body.colliders_) Forget(c);
}

// Keys are ordered by address, so the collider may stand on either side. An entry left behind
// would later be dereferenced for its exit report.
void PhysicsWorld::Forget(const Collider* collider) {
  std::erase_if(touching_, [collider](const auto& entry) {
    return entry.first.first == collider || entry.first.second == collider;
  });
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
  if (!object || !object->getUserPointer()) return nullptr;
  if (object->getUserIndex() == 0) return static_cast<Collider*>(object->getUserPointer());
  const auto* body = static_cast<const RigidBody*>(object->getUserPointer());
  if (body->colliders_.empty()) return nullptr;
  // childIndex is used as a position in colliders_, so that list must keep the order of the
  // compound shape's children. With three colliders, 2 gives the third, while -1 or 3 falls
  // through to the first.
  if (childIndex >= 0 && childIndex < static_cast<int>(body->colliders_.size())) return body->colliders_[childIndex];
  return body->colliders_.front();
}

void PhysicsWorld::Simulate(float fixedDeltaTime) {
  // With 0 substeps Bullet advances by exactly the time given, in one step, instead of saving up
  // time for its own fixed step.
  world_->stepSimulation(fixedDeltaTime, 0);
  ++steps_;
  for (RigidBody* body : bodies_) body->WriteBack();
  ReportContacts();
}

PhysicsWorld::RayHit PhysicsWorld::RayCastStatic(Vector3 from, Vector3 to) const {
  btCollisionWorld::ClosestRayResultCallback callback(ToBullet(from), ToBullet(to));
  // The ray poses as a body that accepts only statics: a static's mask lets it in, while triggers
  // (4) and other bodies (2) fall outside the ray's mask of 1.
  callback.m_collisionFilterGroup = kBodyGroup;
  callback.m_collisionFilterMask = kStaticGroup;
  world_->rayTest(ToBullet(from), ToBullet(to), callback);
  RayHit hit;
  if (!callback.hasHit()) return hit;
  hit.collider = ColliderOf(callback.m_collisionObject);
  hit.point = FromBullet(callback.m_hitPointWorld);
  hit.normal = FromBullet(callback.m_hitNormalWorld);
  hit.fraction = callback.m_closestHitFraction;
  return hit;
}

// Works in three stages: gather touches, compare them with the last step's pairs, then call
// handlers. Handlers come last because they may remove colliders, which edits touching_.
void PhysicsWorld::ReportContacts() {
  // Gather this step's touching pairs in manifold order, one entry per pair.
  std::vector<Touch> touches;
  std::map<PairKey, std::size_t> index;
  const int manifolds = dispatcher_->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      // The distance is negative when shapes overlap, so -0.01 and 0.0005 count as touching and
      // 0.02 does not.
      if (point.getDistance() > kTouchDistance) continue;
      Collider* a = ColliderOf(manifold->getBody0(), point.m_index0);
      Collider* b = ColliderOf(manifold->getBody1(), point.m_index1);
      if (!a || !b || a == b) continue;
      Touch touch{a, b, FromBullet(point.getPositionWorldOnB()), FromBullet(point.m_normalWorldOnB),
                  point.getAppliedImpulse()};
      // Bullet may list the two bodies in either order; sorting by address gives the pair one key.
      // After the swap the old a is b, so the normal turns round and the point is taken from the
      // old a's surface.
      if (b < a) {
        std::swap(touch.a, touch.b);
        touch.normalOnB = -touch.normalOnB;
        touch.point = FromBullet(point.getPositionWorldOnA());
      }
      const PairKey key{touch.a, touch.b};
      if (auto found = index.find(key); found != index.end()) {
        touches[found->second].impulse += touch.impulse;
        continue;
      }
      // The size before the push is the new entry's position, which later points of the pair use
      // to add their impulse.
      index.emplace(key, touches.size());
      touches.push_back(touch);
    }
  }

  std::map<PairKey, bool> now;
  for (const Touch& t : touches) now.emplace(PairKey{t.a, t.b}, true);
  std::vector<PairKey> exits;
  for (const auto& [key, unused] : touching_)
    if (!now.contains(key)) exits.push_back(key);
  const auto before = std::move(touching_);
  // Replaced before the first handler runs, so that a Forget during the reports acts on the new
  // pairs.
  touching_ = std::move(now);

  // A report may switch objects off; a collider that left the world since is skipped.
  auto stillHere = [this](const Collider* a, const Collider* b) {
    // Compares addresses without following them, so it can be asked about a collider that is
    // already gone.
    return touching_.contains(PairKey{a, b});
  };
  for (const Touch& t : touches) {
    if (!stillHere(t.a, t.b)) continue;
    const bool entered = !before.contains(PairKey{t.a, t.b});
    if (t.a->IsTrigger() || t.b->IsTrigger()) {
      if (!entered) continue;
      const TriggerContact toA{&t.b->gameObject(), t.b->gameObject().Tag()};
      const TriggerContact toB{&t.a->gameObject(), t.a->gameObject().Tag()};
      for (Component* c : Recipients(*t.a)) c->OnTriggerEnter(toA);
      for (Component* c : Recipients(*t.b)) c->OnTriggerEnter(toB);
      continue;
    }
    // A side without a body counts as standing still. A car moving at (3, 0, 0) against a static
    // wall is told (3, 0, 0) and the wall (-3, 0, 0).
    const Vector3 va = t.a->AttachedBody() ? t.a->AttachedBody()->PointVelocity(t.point) : Vector3{};
    const Vector3 vb = t.b->AttachedBody() ? t.b->AttachedBody()->PointVelocity(t.point) : Vector3{};
    const Collision toA{&t.b->gameObject(), t.b->ReportedMaterialName(), t.point, t.normalOnB, t.impulse, va - vb};
    const Collision toB{&t.a->gameObject(), t.a->ReportedMaterialName(), t.point, -t.normalOnB, t.impulse, vb - va};
    for (Component* c : Recipients(*t.a)) entered ? c->OnCollisionEnter(toA) : c->OnCollisionStay(toA);
    for (Component* c : Recipients(*t.b)) entered ? c->OnCollisionEnter(toB) : c->OnCollisionStay(toB);
  }
  for (const auto& [a, b] : exits) {
    if (a->IsTrigger() || b->IsTrigger()) {
      const TriggerContact toA{&b->gameObject(), b->gameObject().Tag()};
      const TriggerContact toB{&a->gameObject(), a->gameObject().Tag()};
      for (Component* c : Recipients(*a)) c->OnTriggerExit(toA);
      for (Component* c : Recipients(*b)) c->OnTriggerExit(toB);
    } else {
      // A pair that has parted has no contact point in this step, so only the other object and its
      // material are filled in.
      const Collision toA{&b->gameObject(), b->ReportedMaterialName(), {}, {}, 0, {}};
      const Collision toB{&a->gameObject(), a->ReportedMaterialName(), {}, {}, 0, {}};
      for (Component* c : Recipients(*a)) c->OnCollisionExit(toA);
      for (Component* c : Recipients(*b)) c->OnCollisionExit(toB);
    }
  }
}

}  // namespace engine
