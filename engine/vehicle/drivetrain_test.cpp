#include "engine/vehicle/drivetrain.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace Kestrix::Car {
namespace {

TEST(Drivetrain, TorqueFollowsCurveAndIsCappedByPower) {
  Drivetrain d;
  d.maxTorque = 300;
  d.maxPower = 1000;  // out of the way
  d.maxRpm = 10000;
  d.torqueCurve = {{0, 0.5f}, {0.5f, 1.0f}, {1.0f, 0.5f}};
  EXPECT_FLOAT_EQ(d.EngineTorque(0, 1), 150);
  EXPECT_FLOAT_EQ(d.EngineTorque(2500, 1), 225);
  EXPECT_FLOAT_EQ(d.EngineTorque(5000, 1), 300);
  EXPECT_FLOAT_EQ(d.EngineTorque(5000, 0.5f), 150);
  // 100 kW at 5000 rpm (523.6 rad/s) leave 191 N·m.
  d.maxPower = 100;
  EXPECT_NEAR(d.EngineTorque(5000, 1), 100000.0f / 523.599f, 0.1f);
  // Raising the maxima at run time counts at once: a boost.
  d.maxPower += 100;
  d.maxTorque += 50;
  EXPECT_FLOAT_EQ(d.EngineTorque(5000, 1), 350);
}

TEST(Drivetrain, GearIndicesAndClampedShifts) {
  Drivetrain d;
  EXPECT_EQ(d.Gear(), Drivetrain::kNeutral);
  EXPECT_EQ(d.NeutralGear(), 1);
  d.Shift(9);
  EXPECT_EQ(d.Gear(), 7);
  d.Shift(-3);
  EXPECT_EQ(d.Gear(), 0);
  EXPECT_LT(d.gearRatios[0], 0.0f) << "reverse drives backwards";
}

TEST(Drivetrain, AutomaticGearboxPullsAwayAndShiftsWithEngineSpeed) {
  Drivetrain d;
  float force = d.Step(0.02f, 1.0f, 0, 0, 0.33f);  // neutral with throttle: first goes in, no drive yet
  EXPECT_EQ(d.Gear(), Drivetrain::kFirst);
  for (int i = 0; i < 5; ++i) force = d.Step(0.02f, 1.0f, 0, 0, 0.33f);
  EXPECT_GT(force, 5000.0f) << "the slipping clutch launches the car";
  EXPECT_FLOAT_EQ(d.Rpm(), d.launchRpm);
  d.Step(0.02f, 1.0f, 0, 37.0f, 0.33f);  // past the shift point in first
  EXPECT_EQ(d.Gear(), Drivetrain::kFirst + 1);
  for (int i = 0; i < 10; ++i) d.Step(0.02f, 0.0f, 0, 5.0f, 0.33f);
  EXPECT_EQ(d.Gear(), Drivetrain::kFirst) << "slowing down shifts back";
}

TEST(Drivetrain, ManualClutchStallsAndTheStartInputRestarts) {
  Drivetrain d;
  d.automatic = false;
  d.automaticClutch = false;
  d.Shift(Drivetrain::kFirst);
  for (int i = 0; i < 10; ++i) d.Step(0.02f, 0.3f, 0, 0, 0.33f);
  EXPECT_FALSE(d.EngineRunning());
  EXPECT_EQ(d.Step(0.02f, 1.0f, 0, 0, 0.33f), 0.0f);
  d.StartEngine();
  EXPECT_TRUE(d.EngineRunning());
  // The automatic clutch never stalls.
  Drivetrain automatic;
  automatic.Shift(Drivetrain::kFirst);
  for (int i = 0; i < 10; ++i) automatic.Step(0.02f, 0.0f, 0, 0, 0.33f);
  EXPECT_TRUE(automatic.EngineRunning());
}

}  // namespace
}  // namespace Kestrix::Car
