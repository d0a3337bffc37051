/*
 * Drives whole cars through the engine's frame loop and checks the motion that comes out. Each
 * test builds its own Fixture, which puts an assembled car on flat ground and lets it settle; the
 * test then writes the ScriptedDriver's fields, advances time with Run and reads the car's state.
 * An input stays in force until the test changes it and acts only during a later Run. The car
 * starts with its nose along +z, and +x is to its right.
 */
#include "engine/vehicle/car_dynamics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/drivetrain.h"

namespace Kestrix::Car {
namespace {

using engine::Vector3;

// drivetrain must be set before the first poll, because GetTargetGear reads it while gear is -1;
// Fixture sets it before handing the driver over.
struct ScriptedDriver : ICarAI {
  float throttle = 0, brake = 0, steer = 0, handbrake = 0;
  int gear = -1;  // -1: keep the current gear
  Drivetrain* drivetrain = nullptr;
  int polls = 0;
  float GetThrottleInput() override {
    ++polls;
    return throttle;
  }
  float GetBrakeInput() override { return brake; }
  float GetSteerInput() override { return steer; }
  float GetHandbrakeInput() override { return handbrake; }
  float GetClutchInput() override { return 0; }
  bool IsEngineStarted() override { return false; }
  int GetTargetGear() override { return gear >= 0 ? gear : drivetrain->Gear(); }
};

// Another mode's controller, to watch the switching.
class KeyboardController : public CarController {
 public:
  int polls = 0;
  std::string Mode() const override { return "axis"; }
  void GetInput(float& t, float& b, float& s, float& h, float& c, bool& start, int& gear) override {
    ++polls;
    t = 1;
    b = s = h = c = 0;
    start = false;
    gear = CurrentGear();
  }
};

// A car on a wide asphalt plane, driven by a script.
struct Fixture {
  // Declared before scene, which is initialised from it: members are built in declaration order.
  engine::Engine engine;
  engine::Scene& scene = engine.ActiveScene();
  CarDynamics* car = nullptr;
  ScriptedDriver driver;

  explicit Fixture(const CarSettings& settings = {}) {
    scene.SetPhysics(std::make_unique<engine::PhysicsWorld>());
    // A mesh: Bullet's rays against a box this large miss by centimetres.
    auto& ground = scene.CreateObject("Ground");
    // Two triangles wound so that their normals point up. The longest drive, 43 s at under 95 m/s,
    // covers at most 4.1 km of the 9 km to the edge.
    ground.AddComponent<engine::Collider>(
        engine::ColliderShape::Mesh({{-9000, 0, -9000}, {9000, 0, -9000}, {9000, 0, 9000}, {-9000, 0, 9000}},
                                    {0, 2, 1, 0, 3, 2}),
        engine::ColliderSettings{.material = "Asphalt"});
    auto& object = scene.CreateObject("Redirar");
    object.transform().SetPosition({0, 0.4f, 0});
    car = &AssembleCar(object, settings);
    driver.drivetrain = &car->drivetrain();
    object.GetComponent<AICarController>()->SetDriver(&driver);
    car->SetController("ai");
    Run(1.0f);  // settle on the springs
  }
  void Run(float seconds) {
    // Rounded, because a float quotient such as 0.3f / 0.02f may fall just short of 15 and would
    // lose a frame if cut.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) engine.Frame(0.02f);
  }
  Vector3 Position() const { return car->transform().Position(); }
};

TEST(CarDynamics, RestsOnFourWheelsAndAcceleratesLikeALightFastCar) {
  Fixture f;
  EXPECT_EQ(f.car->WheelsOnGround(), 4);
  // Wheel radius 0.33 plus rest length 0.2 less mount height 0.16 gives 0.37 m; the springs sink
  // by 9.81 / (4 * 150), about 0.016 m, which leaves 0.354 m.
  EXPECT_NEAR(f.Position().y, 0.35f, 0.05f);
  f.driver.throttle = 1;
  f.Run(3.0f);
  EXPECT_GT(f.car->Speed(), 25.0f) << "0-100 km/h in well under 3 s";
  EXPECT_GT(f.car->Gear(), Drivetrain::kFirst);
  EXPECT_NEAR(f.car->DrivenWheelSpeed(), f.car->Speed(), 1.0f);
  EXPECT_NEAR(f.Position().x, 0.0f, 0.5f) << "straight ahead";
  f.Run(40.0f);
  EXPECT_GT(f.car->Speed(), 70.0f);
  EXPECT_LT(f.car->Speed(), 95.0f) << "drag holds the top speed";
  EXPECT_GE(f.car->Gear(), Drivetrain::kTopGear - 1);
  EXPECT_LE(f.car->Rpm(), f.car->MaxRpm());
  EXPECT_NEAR(f.car->Velocity().z, f.car->Speed(), 0.5f);
}

// The end of a race hides the player's car: the world must drop its vehicle with it, and
// a car shown again drives on.
TEST(CarDynamics, AHiddenCarLeavesTheWorldAndDrivesAgainWhenShown) {
  Fixture f;
  f.driver.throttle = 1;
  f.Run(1.0f);
  f.car->gameObject().SetActive(false);
  f.Run(0.5f);
  f.car->gameObject().SetActive(true);
  f.Run(2.0f);
  EXPECT_EQ(f.car->WheelsOnGround(), 4);
  EXPECT_GT(f.car->Speed(), 10.0f);
}

TEST(CarDynamics, SteeringRightTurnsRightAndReportsTheTurnsAcceleration) {
  Fixture f;
  f.driver.throttle = 0.5f;
  f.Run(3.0f);
  f.driver.throttle = 0.3f;
  f.driver.steer = 1;
  f.Run(1.0f);
  EXPECT_GT(f.Position().x, 2.0f);
  EXPECT_GT(f.car->CentrifugalAcceleration(), 5.0f);
  f.driver.steer = -1;
  // At steerRate 3.5 per second the swing from 1 to -1 takes about 0.57 s, so the run leaves time
  // for the turn to build up the other way.
  f.Run(2.0f);
  EXPECT_LT(f.car->CentrifugalAcceleration(), -5.0f);
  EXPECT_EQ(f.car->WheelsOnGround(), 4) << "no roll-over";
}

TEST(CarDynamics, BrakesHardWithoutSpinning) {
  Fixture f;
  f.driver.throttle = 1;
  f.Run(6.0f);
  const float v0 = f.car->Speed();
  ASSERT_GT(v0, 50.0f);
  // The car brakes along +z, so the difference in z is its stopping distance; from 50 m/s the
  // limit is 2500 / 29.43, about 85 m.
  const float z0 = f.Position().z;
  f.driver.throttle = 0;
  f.driver.brake = 1;
  f.Run(4.0f);
  EXPECT_LT(f.car->Speed(), 0.5f);
  // At least 1.5 g on average: v²/2d.
  EXPECT_LT(f.Position().z - z0, v0 * v0 / (2 * 1.5f * 9.81f));
  EXPECT_GT(f.car->transform().Forward().z, 0.99f);
}

// Braked hard while it turns at the lock its speed allows, the car turns on and slows;
// without the stability aid the tail steps out and the car spins.
TEST(CarDynamics, BrakingInABendSlowsTheCarWithoutSpinningIt) {
  // The pass without the aid shows that the manoeuvre is hard enough to spin the car, so the first
  // pass proves something.
  for (bool aid : {true, false}) {
    CarSettings settings;
    settings.stabilityControl = aid;
    Fixture f(settings);
    f.driver.throttle = 1;
    while (f.car->Speed() < 50) f.Run(0.02f);
    f.driver.throttle = 0;
    f.driver.brake = 1;
    // The angle allowed at 50 m/s as a fraction of the full lock; it stays fixed while the car
    // slows.
    f.driver.steer = f.car->SteerLimit(50) / settings.maxSteerAngle;
    float worstSlip = 0;
    // Two seconds, one frame at a time, to catch the peak slip: by the end a car that spun may
    // point forward again, or be below 5 m/s, where Slip is 0.
    for (int i = 0; i < 100; ++i) {
      f.Run(0.02f);
      worstSlip = std::max(worstSlip, std::abs(f.car->Slip()));
    }
    if (aid) {
      EXPECT_LT(worstSlip, 0.25f) << "under 15 degrees";
      EXPECT_LT(f.car->Speed(), 40.0f) << "it still brakes";
      EXPECT_GT(f.car->CentrifugalAcceleration(), 10.0f) << "and still turns right";
    } else {
      EXPECT_GT(worstSlip, 0.5f) << "the spin the aid prevents";
    }
  }
}

TEST(CarDynamics, AutomaticReverseBacksUpOnTheBrakeUnlessTurnedOff) {
  Fixture f;
  f.driver.brake = 1;
  f.Run(2.0f);
  EXPECT_EQ(f.car->Gear(), Drivetrain::kReverse);
  EXPECT_LT(f.car->Speed(), -1.0f);
  f.driver.brake = 0;
  f.driver.throttle = 1;
  f.Run(2.0f);
  EXPECT_GE(f.car->Gear(), Drivetrain::kFirst);
  EXPECT_GT(f.car->Speed(), 1.0f);

  Fixture off;
  off.car->drivetrain().automaticReverse = false;
  off.driver.brake = 1;
  off.Run(2.0f);
  EXPECT_NE(off.car->Gear(), Drivetrain::kReverse);
  EXPECT_NEAR(off.car->Speed(), 0.0f, 0.05f);
}

// A driver who brakes to a stop and lets go stays in a forward gear: the car backs up
// only once the brake is held for about 0.4 s at rest, and then no faster than 35 km/h.
TEST(CarDynamics, ReverseOnlyAfterTheBrakeIsHeldAtRestAndNoFasterThan35Kmh) {
  Fixture f;
  f.driver.throttle = 1;
  f.Run(2.0f);
  f.driver.throttle = 0;
  f.driver.brake = 1;
  while (f.car->Speed() > 0.5f) f.Run(0.02f);
  f.Run(0.3f);
  EXPECT_NE(f.car->Gear(), Drivetrain::kReverse) << "0.3 s at rest";
  f.driver.brake = 0;
  // The release must clear the count: 0.3 s before it and 0.34 s after it add up to 0.64 s, past
  // the 0.4 s reverseDelay, yet no reverse may come.
  f.Run(0.5f);
  f.driver.brake = 1;
  f.Run(0.34f);
  EXPECT_NE(f.car->Gear(), Drivetrain::kReverse) << "a new hold counts from its start";
  EXPECT_GT(f.car->Speed(), -0.1f);
  f.Run(0.16f);
  EXPECT_EQ(f.car->Gear(), Drivetrain::kReverse) << "0.5 s at rest";
  f.Run(12.0f);
  EXPECT_LT(f.car->Speed(), -8.5f);
  EXPECT_GT(f.car->Speed(), -10.5f) << "reverse tops out near 35 km/h";
}

TEST(CarDynamics, ManualGearboxFollowsTheTargetGearOnly) {
  Fixture f;
  f.car->drivetrain().automatic = false;
  f.driver.gear = Drivetrain::kFirst;
  f.driver.throttle = 1;
  f.Run(6.0f);
  EXPECT_EQ(f.car->Gear(), Drivetrain::kFirst);
  EXPECT_LE(f.car->Rpm(), f.car->MaxRpm() * 1.01f);
  // In first, 14000 rpm (1466 rad/s) over 3.0 * 4.3 on a 0.33 m wheel makes 37.5 m/s.
  EXPECT_LT(f.car->Speed(), 38.0f) << "the limiter holds first gear";
  f.driver.gear = Drivetrain::kFirst + 2;
  f.Run(0.1f);
  EXPECT_EQ(f.car->Gear(), Drivetrain::kFirst + 2);
}

TEST(CarDynamics, RaisedPowerAndTorqueAccelerateHarder) {
  auto speedAfter = [](float addedPower, float addedTorque) {
    Fixture f;
    // Both maxima rise because power caps torque: at 10500 rpm (1100 rad/s) 330 kW allows 300 N·m,
    // below the curve's 330, so more torque alone would change nothing there.
    f.car->drivetrain().maxPower += addedPower;
    f.car->drivetrain().maxTorque += addedTorque;
    f.driver.throttle = 1;
    f.Run(6.0f);
    return f.car->Speed();
  };
  EXPECT_GT(speedAfter(100, 80), speedAfter(0, 0) + 2.0f);
}

TEST(CarDynamics, PollsTheOneEnabledControllerOfItsModeOncePerFrame) {
  Fixture f;
  auto& keyboard = f.car->gameObject().AddComponent<KeyboardController>();
  EXPECT_TRUE(f.car->SetController("axis"));
  EXPECT_TRUE(keyboard.Enabled());
  EXPECT_FALSE(f.car->gameObject().GetComponent<AICarController>()->Enabled());
  const int aiPolls = f.driver.polls;
  f.Run(1.0f);
  EXPECT_EQ(keyboard.polls, 50);
  EXPECT_EQ(f.driver.polls, aiPolls);
  EXPECT_GT(f.car->Speed(), 5.0f);
  EXPECT_GT(keyboard.throttle, 0.9f) << "the applied values are written back to the controller";
  // A mode the car lacks still disables the old controller, so the car is left without an active
  // one.
  EXPECT_FALSE(f.car->SetController("mobile"));
  EXPECT_FALSE(keyboard.Enabled());
  EXPECT_TRUE(f.car->SetController("ai"));
  f.Run(0.2f);
  EXPECT_EQ(f.driver.polls, aiPolls + 10);
}

}  // namespace
}  // namespace Kestrix::Car
