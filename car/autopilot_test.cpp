/*
 * Drives an autopiloted car round a small oval on flat ground and checks what the car itself then
 * does. A fixture builds the scene for one set of options, and its drive loop steps the engine and
 * gathers the figures that are compared. The detour test steps the engine directly instead, so
 * that it can stop at a place on the line.
 */
#include "car/autopilot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"

namespace Race {
namespace {

using engine::Vector3;

// An oval of two 300 m straights and two 60 m half circles, clockwise from above.
DrivingLine Oval() {
  std::vector<LinePoint> points;
  auto add = [&](Vector3 p, Vector3 forward, float curvature) {
    LinePoint lp{p, forward, {forward.z, 0, -forward.x}, 0, curvature, 6};
    // Distances add up straight chords, so they run slightly short of the true arc; the first
    // point keeps 0.
    if (!points.empty()) lp.distance = points.back().distance + Vector3::Distance(points.back().position, p);
    points.push_back(lp);
  };
  const float r = 60;
  for (int i = 0; i < 100; ++i) add({0, 0, 3.0f * i}, {0, 0, 1}, 0);
  for (int i = 0; i < 90; ++i) {
    const float a = engine::kPi * i / 90;
    // The bend starts at z = 300, one 3 m step past the straight's last point at 297, so no point
    // is doubled.
    add({r - r * std::cos(a), 0, 300 + r * std::sin(a)}, {std::sin(a), 0, std::cos(a)}, 1 / r);
  }
  for (int i = 0; i < 100; ++i) add({2 * r, 0, 300 - 3.0f * i}, {0, 0, -1}, 0);
  for (int i = 0; i < 90; ++i) {
    const float a = engine::kPi * i / 90;
    add({r + r * std::cos(a), 0, -r * std::sin(a)}, {-std::sin(a), 0, -std::cos(a)}, 1 / r);
  }
  return DrivingLine(points, true);
}

struct Fixture {
  engine::Engine engine;
  engine::Scene& scene = engine.ActiveScene();
  Kestrix::Car::CarDynamics* car = nullptr;
  Autopilot* autopilot = nullptr;
  float worstOffLine = 0;
  float minSpeedWhileDriving = 1e9f;

  explicit Fixture(AutopilotOptions options) {
    scene.SetPhysics(std::make_unique<engine::PhysicsWorld>());
    scene.CreateObject("Ground").AddComponent<engine::Collider>(
        engine::ColliderShape::Mesh({{-500, 0, -500}, {500, 0, -500}, {500, 0, 900}, {-500, 0, 900}},
                                    {0, 2, 1, 0, 3, 2}));
    auto& object = scene.CreateObject("Redirar");
    object.transform().SetPosition({0, 0.36f, 5});
    car = &Kestrix::Car::AssembleCar(object);
    // The car's parts go on first: when it starts, the autopilot looks them up on this object and
    // plans its speeds from their settings.
    autopilot = &object.AddComponent<Autopilot>(Oval(), options);
  }
  // Drives for `seconds`, watching how far it strays from the line.
  float Drive(float seconds, float lateral = 0) {
    const DrivingLine line = Oval();
    const Vector3 start = car->transform().Position();
    float travelled = 0;
    Vector3 last = start;
    for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
      engine.Frame(0.02f);
      const Vector3 p = car->transform().Position();
      travelled += Vector3::Distance(p, last);
      last = p;
      worstOffLine = std::max(worstOffLine, std::abs(line.Project(p).lateral - lateral));
      // Leaves out the first 201 frames, about 4 s, so the standing start doesn't count; a shorter
      // drive leaves the minimum at 1e9.
      if (i > 200) minSpeedWhileDriving = std::min(minSpeedWhileDriving, car->Speed());
    }
    return travelled;
  }
};

TEST(Autopilot, FollowsTheLineAndDrivesFasterWithSkill) {
  float previous = 0;
  for (float skill : {0.2f, 0.5f, 0.9f}) {
    Fixture f({.skill = skill});
    const float travelled = f.Drive(40);
    EXPECT_LT(f.worstOffLine, 3.0f) << "skill " << skill;
    EXPECT_GT(f.minSpeedWhileDriving, 3.0f) << "never stops or backs up, skill " << skill;
    EXPECT_GT(travelled, previous * 1.03f) << "skill " << skill;
    previous = travelled;
  }
}

TEST(Autopilot, HoldsUntilToldToGoOrJumpsTheStartWhenAsked) {
  Fixture held({.skill = 0.5f, .holdUntilGo = true});
  held.Drive(2);
  EXPECT_LT(Vector3::Distance(held.car->transform().Position(), {0, 0.36f, 5}), 0.1f);
  EXPECT_EQ(held.car->Gear(), Kestrix::Car::Drivetrain::kNeutral) << "no reverse from holding still";
  held.autopilot->Go();
  held.Drive(2);
  EXPECT_GT(held.car->Speed(), 10.0f);

  Fixture early({.skill = 0.5f, .holdUntilGo = true, .falseStartAfter = 0.5f});
  // The car lets itself go after 0.5 s, which leaves about 1 s to get from z = 5 past 6.
  early.Drive(1.5f);
  EXPECT_GT(early.car->transform().Position().z, 6.0f);
}

TEST(Autopilot, DrivesADetourOffTheCentreLine) {
  // 3 m to the left along the whole back straight.
  Fixture f({.skill = 0.5f, .scrape = Detour{510, 750, -3.0f, 20.0f}});
  // The offset eases in over the 40 m before 510, so 640 is well inside the detour. The limit of
  // 2000 frames, 40 s, ends the loop if the car never gets there.
  for (int i = 0; i < 2000 && f.autopilot->Distance() < 640; ++i) f.engine.Frame(0.02f);
  ASSERT_GT(f.autopilot->Distance(), 600.0f);
  const auto here = Oval().Project(f.car->transform().Position());
  EXPECT_NEAR(here.lateral, -3.0f, 0.7f);
  // Braking begins only above 1 m/s over the wanted speed, so a cap of 20 lets the car run at 21.
  EXPECT_LT(f.car->Speed(), 22.0f);
}

}  // namespace
}  // namespace Race
