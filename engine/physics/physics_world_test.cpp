/*
 * Runs whole engine frames against small scenes and checks where bodies end up, which reports
 * arrive and what a ray hits. Fixture installs the world, then Static and AddCar place the
 * colliders and the moving box, and Run advances time in frames of 0.02 s. Listener turns each
 * report into a line of text; tests that look at single steps note the log's size first and
 * compare only the lines added after it.
 */
#include "engine/physics/physics_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::Each;

// Writes what the physics world tells its object, one line per report.
class Listener : public Component {
 public:
  std::vector<std::string> log;
  void OnTriggerEnter(const TriggerContact& c) override { log.push_back("trigger-enter " + c.tag); }
  void OnTriggerExit(const TriggerContact& c) override { log.push_back("trigger-exit " + c.tag); }
  void OnCollisionEnter(const Collision& c) override { log.push_back("enter " + c.materialName); }
  void OnCollisionStay(const Collision& c) override { log.push_back("stay " + c.materialName); }
  void OnCollisionExit(const Collision& c) override { log.push_back("exit " + c.materialName); }
};

// A scene with a world, a 1 m car-like box body on a child collider tagged "CarCollider".
struct Fixture {
  Engine engine;
  Scene& scene = engine.ActiveScene();
  GameObject* car = nullptr;
  Listener* carListener = nullptr;

  // Installed before any object exists, so colliders and bodies added later find a PhysicsWorld in
  // their scene.
  explicit Fixture(PhysicsPools pools = {}) { scene.SetPhysics(std::make_unique<PhysicsWorld>(Vector3{0, -9.81f, 0}, pools)); }

  GameObject& Static(const std::string& name, Vector3 at, ColliderShape shape, ColliderSettings settings) {
    GameObject& o = scene.CreateObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<Collider>(std::move(shape), std::move(settings));
    return o;
  }
  void AddCar(Vector3 at) {
    car = &scene.CreateObject("Redirar");
    car->transform().SetPosition(at);
    GameObject& shape = scene.CreateObject("Collider", car);
    shape.SetTag("CarCollider");
    shape.AddComponent<Collider>(ColliderShape::Box({0.5f, 0.5f, 0.5f}));
    // Added after the child collider, because a body builds its shape from the colliders present
    // when it is enabled.
    car->AddComponent<RigidBody>(100.0f);
    // Sits on the body's object, not on the collider's child object, so it hears reports only
    // because they also go to the body's object.
    carListener = &car->AddComponent<Listener>();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.Frame(0.02f);
  }
};

TEST(PhysicsWorld, BodyFallsAndRestsOnStaticBoxWithTransformWrittenBack) {
  Fixture f;
  f.Static("Ground", {0, -0.5f, 0}, ColliderShape::Box({20, 0.5f, 20}), {.material = "Asphalt"});
  f.AddCar({0, 3, 0});
  f.Run(5);
  EXPECT_LT(f.car->transform().Position().y, 3.0f);
  // 150 frames are 3 s. The box's underside starts 2.5 m above the ground, a fall of about 0.7 s,
  // which leaves ample time to settle.
  f.Run(150);
  // The ground's top is at -0.5 + 0.5 = 0, so the box rests with its centre one half extent above
  // it.
  EXPECT_NEAR(f.car->transform().Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(f.car->transform().Position().x, 0.0f, 0.01f);
  // The child collider rides along with the body's object.
  EXPECT_NEAR(f.car->FindChild("Collider")->transform().Position().y, 0.5f, 0.05f);
}

TEST(PhysicsWorld, ContactReportsSuffixedMaterialOnEnterAndEveryStepWhileTouching) {
  Fixture f;
  f.Static("Barrier", {0, -0.5f, 0}, ColliderShape::Box({20, 0.5f, 20}), {.material = "Pneu_barrier"});
  f.AddCar({0, 0.6f, 0});
  f.Run(60);  // settled on the barrier's top
  ASSERT_FALSE(f.carListener->log.empty());
  EXPECT_EQ(f.carListener->log.front(), "enter Pneu_barrier (Instance)");
  // Marks where the settled phase begins, so that the enter line and earlier stays are left out of
  // the count.
  const std::size_t before = f.carListener->log.size();
  f.Run(10);
  std::vector<std::string> last(f.carListener->log.begin() + static_cast<long>(before), f.carListener->log.end());
  EXPECT_EQ(last.size(), 10u) << "one stay report per physics step";
  EXPECT_THAT(last, Each(std::string("stay Pneu_barrier (Instance)")));
  // The static side hears about the car too, and the car's collider has no material.
  auto& barrierListener = f.scene.Find("Barrier")->AddComponent<Listener>();
  // The listener joins while the pair is already touching. Enter belongs to the pair's first step,
  // not to the listener's, so it hears a stay.
  f.Run(1);
  EXPECT_THAT(barrierListener.log, ElementsAre("stay "));
}

TEST(PhysicsWorld, SeveralContactsGiveSeveralReportsPerStepAndMeshesCarryMaterials) {
  Fixture f;
  // The car straddles a kerb mesh ("Track") and a barrier box ("Pneu_barrier").
  std::vector<Vector3> quad{{-5, 0, -5}, {0, 0, -5}, {0, 0, 5}, {-5, 0, 5}};
  // The mesh covers x from -5 to 0 and the wall x from 0 to 5, both with their top at y = 0. The
  // car spans -0.5 to 0.5 and so rests on both.
  f.Static("Kerb", {}, ColliderShape::Mesh(quad, {0, 2, 1, 0, 3, 2}), {.material = "Track"});
  f.Static("Wall", {2.5f, -0.5f, 0}, ColliderShape::Box({2.5f, 0.5f, 5}), {.material = "Pneu_barrier"});
  f.AddCar({0, 0.55f, 0});
  f.Run(50);
  const std::size_t before = f.carListener->log.size();
  f.Run(1);
  std::vector<std::string> step(f.carListener->log.begin() + static_cast<long>(before), f.carListener->log.end());
  // Sorted because the order of reports follows Bullet's manifolds, which this test does not fix.
  // Exactly two lines also shows that several contact points of one pair merge into one report.
  std::sort(step.begin(), step.end());
  EXPECT_THAT(step, ElementsAre("stay Pneu_barrier (Instance)", "stay Track (Instance)"));
}

TEST(PhysicsWorld, MoreContactsThanThePoolsHoldStillCollideAndReport) {
  Fixture f(PhysicsPools{.contactManifolds = 1, .collisionAlgorithms = 1});
  std::vector<Listener*> listeners;
  for (int i = 0; i < 4; ++i) {
    // Grounds are 4 m wide and 10 m apart, so each box can touch only its own ground and four
    // separate pairs arise.
    const float x = static_cast<float>(i) * 10;
    f.Static("Ground " + std::to_string(i), {x, -0.5f, 0}, ColliderShape::Box({2, 0.5f, 2}), {.material = "Asphalt"});
    GameObject& box = f.scene.CreateObject("Box " + std::to_string(i));
    box.transform().SetPosition({x, 2, 0});
    box.AddComponent<Collider>(ColliderShape::Box({0.5f, 0.5f, 0.5f}));
    box.AddComponent<RigidBody>(10.0f);
    listeners.push_back(&box.AddComponent<Listener>());
  }
  // 2 s; the boxes fall 1.5 m in about 0.55 s and then settle.
  f.Run(100);
  const PhysicsWorld& world = *PhysicsWorld::Of(f.scene);
  // The single slot is taken and the other manifolds live outside the pool, yet every box below
  // must still land and report.
  EXPECT_EQ(world.PooledManifolds(), 1);
  EXPECT_GE(world.ContactManifolds(), 4) << "the others came from the heap";
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(f.scene.Find("Box " + std::to_string(i))->transform().Position().y, 0.5f, 0.05f) << i;
    ASSERT_FALSE(listeners[static_cast<std::size_t>(i)]->log.empty()) << i;
    EXPECT_EQ(listeners[static_cast<std::size_t>(i)]->log.front(), "enter Asphalt (Instance)") << i;
  }
}

TEST(PhysicsWorld, TriggerReportsEnteringShapeTagOnceOnEnterAndOnExit) {
  Fixture f;
  GameObject& gate = f.Static("Checkpoint", {0, 2, 0}, ColliderShape::Box({3, 0.25f, 3}), {.material = "", .isTrigger = true});
  gate.SetTag("Checkpoint");
  auto& gateListener = gate.AddComponent<Listener>();
  f.Static("Ground", {0, -10.5f, 0}, ColliderShape::Box({20, 0.5f, 20}), {});
  f.AddCar({0, 5, 0});
  // 2.4 s. The fall of 14.5 m to the ground's top at -10 takes about 1.7 s, and the car then rests
  // near -9.5, under the -9 limit.
  f.Run(120);  // falls through the gate without being stopped by it
  EXPECT_LT(f.car->transform().Position().y, -9.0f);
  // The tag is that of the child object holding the collider, not the car's. Two lines in all also
  // shows that a trigger sends nothing while the shape is inside.
  EXPECT_THAT(gateListener.log, ElementsAre("trigger-enter CarCollider", "trigger-exit CarCollider"));
  // Only the first two lines are compared, since landing on the ground adds solid contact lines
  // after them.
  EXPECT_THAT(std::vector(f.carListener->log.begin(), f.carListener->log.begin() + 2),
              ElementsAre("trigger-enter Checkpoint", "trigger-exit Checkpoint"));
}

TEST(PhysicsWorld, DisabledColliderLeavesTheWorld) {
  Fixture f;
  GameObject& ground = f.Static("Ground", {0, -0.5f, 0}, ColliderShape::Box({20, 0.5f, 20}), {});
  f.AddCar({0, 0.6f, 0});
  f.Run(30);
  EXPECT_NEAR(f.car->transform().Position().y, 0.5f, 0.05f);
  ground.SetActive(false);
  // 0.6 s of free fall is about 1.8 m, which takes the car from 0.5 to about -1.3.
  f.Run(30);
  EXPECT_LT(f.car->transform().Position().y, -1.0f);
}

TEST(PhysicsWorld, RayCastFindsStaticSurfacesOnly) {
  Fixture f;
  f.Static("Ground", {0, -0.5f, 0}, ColliderShape::Box({20, 0.5f, 20}), {.material = "Grass"});
  f.Static("Gate", {0, 2, 0}, ColliderShape::Box({3, 0.25f, 3}), {.material = "", .isTrigger = true});
  f.Run(1);
  // The ray crosses the gate, between 2.25 and 1.75, before it reaches the ground. A hit at y = 0
  // therefore shows that the trigger was passed over.
  auto hit = PhysicsWorld::Of(f.scene)->RayCastStatic({0, 5, 0}, {0, -5, 0});
  ASSERT_NE(hit.collider, nullptr);
  EXPECT_EQ(hit.collider->Material(), "Grass");
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
