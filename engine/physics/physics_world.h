#pragma once
// A scene's physics world over Bullet's discrete dynamics world. The frame loop calls
// Simulate once per fixed step; it steps the world, writes body poses back to their
// objects and then reports contacts:
//   - trigger volumes report, on enter and on exit, the entering shape's object and tag;
//     the entering object is told the trigger's object and tag as well;
//   - solid contacts report Enter on their first step and Stay on every later step, one
//     report per pair of colliders, so several contacts give several reports in a step;
//     each side is told the other collider's material as "<material> (Instance)".
// Reports go to every enabled component of the collider's object and, for a collider
// of a rigid body, of the body's object too. Static colliders touch only bodies;
// triggers see only bodies.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/physics_simulation.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btSequentialImpulseConstraintSolver;

namespace engine {

class Collider;
class RigidBody;
class Scene;

// How many contact manifolds and collision algorithms Bullet keeps ready in its pools.
// Bullet's own default is 4,096 of each, a few megabytes written through page by page
// when the world is made; a race holds one car among a few dozen static colliders, so
// a handful of pairs. Past a pool's end Bullet takes the heap, so a small pool only
// costs speed when a scene holds more than it says, never a contact.
struct PhysicsPools {
  int contactManifolds = 64;
  int collisionAlgorithms = 128;
};

class PhysicsWorld : public PhysicsSimulation {
 public:
  // Collision groups: static surfaces meet only bodies, triggers see only bodies.
  static constexpr int kStaticGroup = 1;
  static constexpr int kBodyGroup = 2;
  static constexpr int kTriggerGroup = 4;

  explicit PhysicsWorld(Vector3 gravity = {0, -9.81f, 0}, PhysicsPools pools = {});
  ~PhysicsWorld() override;

  // The scene's world, or nullptr when the scene has none of this kind.
  static PhysicsWorld* Of(const Scene& scene);

  void Simulate(float fixedDeltaTime) override;
  btDiscreteDynamicsWorld& Bullet() { return *world_; }
  // Manifolds in use that came from the pool, and those that overflowed it to the heap.
  int PooledManifolds() const;
  int ContactManifolds() const;
  long StepCount() const { return steps_; }

  struct RayHit {
    Collider* collider = nullptr;  // nullptr: nothing hit
    Vector3 point;
    Vector3 normal;
    float fraction = 1;
  };
  // The nearest static surface (not a trigger) on the segment from `from` to `to`.
  RayHit RayCastStatic(Vector3 from, Vector3 to) const;
  // The collider behind a Bullet object a ray or contact found (a body's first collider).
  static Collider* ColliderOf(const btCollisionObject* object, int childIndex = -1);

 private:
  friend class Collider;
  friend class RigidBody;
  void AddStatic(Collider& collider, btCollisionObject& object);
  void RemoveStatic(Collider& collider, btCollisionObject& object);
  void AddBody(RigidBody& body);
  void RemoveBody(RigidBody& body);
  void Forget(const Collider* collider);
  void ReportContacts();

  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btGhostPairCallback> ghostCallback_;
  std::vector<RigidBody*> bodies_;
  // Pairs in contact after the last step, ordered by pointer, so the next step can
  // tell Enter from Stay and find the exits.
  std::map<std::pair<const Collider*, const Collider*>, bool> touching_;
  long steps_ = 0;
};

}  // namespace engine
