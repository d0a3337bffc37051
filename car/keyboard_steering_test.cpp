// The keyboard scheme's steering as the car applies it, through the controller's named
// axis: keys (the axis at -1, 0 or 1) and the option that sets how fast they act.
#include <gtest/gtest.h>

#include <limits>

#include "car/axis_car_controller.h"
#include "car/car_controls_setup.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicle/car_dynamics.h"
#include "options/game_options.h"

namespace Race {
namespace {

// The player's car on flat ground, driven through the keyboard scheme's controller.
struct KeyboardSteeringFixture : ::testing::Test {
  KeyboardSteeringFixture() {
    auto owned = std::make_unique<engine::ScriptedInput>();
    script = owned.get();
    input = std::make_unique<engine::Input>(engine, std::move(owned));
    scene.SetPhysics(std::make_unique<engine::PhysicsWorld>());
    scene.CreateObject("Ground").AddComponent<engine::Collider>(
        engine::ColliderShape::Mesh({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}, {0, 2, 1, 0, 3, 2}));
    car = &scene.CreateObject("Redirar");
    car->transform().SetPosition({0, 0.36f, 0});
    dynamics = &Kestrix::Car::AssembleCar(*car);
    axis = &car->AddComponent<AxisCarController>();
    dynamics->SetController("axis");
  }

  GameOptions options = GameOptions::Defaults();
  engine::Engine engine;
  engine::Scene& scene = engine.ActiveScene();
  engine::ScriptedInput* script;
  std::unique_ptr<engine::Input> input;
  engine::GameObject* car;
  Kestrix::Car::CarDynamics* dynamics;
  AxisCarController* axis;
};

// The steering keys: the lock builds up over a fraction of a second (faster with a
// higher sensitivity), goes back to the centre quickly once the key is let go, and at
// speed a held key reaches only the lock the car can use there.
TEST_F(KeyboardSteeringFixture, RampsInReturnsToTheCentreAndHasLessLockAtSpeed) {
  struct Case {
    float option;     // the sensitivity option, 0 to 1
    float speed;      // m/s
    float afterTap;   // the steering after 0.1 s of the key, in units of the lock usable at that speed
    float afterHold;  // after 0.4 s
  };
  const Case cases[] = {{0.5f, 0, 1 / 3.0f, 1}, {0.0f, 0, 1 / 6.0f, 2 / 3.0f}, {1.0f, 0, 0.5f, 1}, {0.5f, 60, 1 / 3.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << c.option << ", " << c.speed << " m/s");
    options.sensitivity = c.option;
    ASSERT_TRUE(ApplySteeringSensitivity(scene, options));
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        dynamics->body().SetVelocity(car->transform().Forward() * c.speed);
        engine.Frame(0.02f);
      }
    };
    // The throttle keeps the car from being held where it stands.
    script->SetAxis("Throttle", c.speed > 0 ? 1.0f : 0.0f);
    script->SetAxis("Horizontal", 0);
    frames(20);
    EXPECT_EQ(dynamics->RawSteer(), 0);
    const float lock = axis->UsableLock();
    if (c.speed > 0) {
      EXPECT_NEAR(lock, dynamics->SteerLimit(c.speed) / dynamics->Settings().maxSteerAngle, 0.02f);
      EXPECT_LT(lock, 0.15f) << "the lock usable at 216 km/h";
    } else {
      EXPECT_FLOAT_EQ(lock, 1);
    }
    script->SetAxis("Horizontal", 1);  // the right arrow
    frames(5);
    EXPECT_NEAR(dynamics->RawSteer(), c.afterTap * lock, 0.01f);
    frames(15);
    EXPECT_NEAR(dynamics->RawSteer(), c.afterHold * lock, 0.01f);
    script->SetAxis("Horizontal", 0);
    frames(3);
    EXPECT_NEAR(dynamics->RawSteer(), std::max(0.0f, c.afterHold - 0.5f) * lock, 0.01f);
    frames(3);
    EXPECT_EQ(dynamics->RawSteer(), 0) << "back in the centre 0.12 s after letting go";
    // The other way goes back through the centre, then builds up on the other side.
    script->SetAxis("Horizontal", 1);
    frames(40);
    script->SetAxis("Horizontal", -1);
    frames(6);
    EXPECT_NEAR(dynamics->RawSteer(), 0, 0.01f);
    frames(5);
    EXPECT_NEAR(dynamics->RawSteer(), -c.afterTap * lock, 0.01f);
  }
}

// A damaged option value steers at the middle speed rather than not at all or wildly.
TEST_F(KeyboardSteeringFixture, ADamagedSensitivityFallsBackToTheMiddle) {
  options.sensitivity = std::numeric_limits<float>::quiet_NaN();
  ASSERT_TRUE(ApplySteeringSensitivity(scene, options));
  EXPECT_FLOAT_EQ(axis->SteerSensitivity, SteeringSensitivity::half);
}

}  // namespace
}  // namespace Race
