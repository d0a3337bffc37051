#pragma once
// The engine, clutch and gearbox of a car. Gear indices: 0 reverse, 1 neutral, 2 first
// up to 7 sixth. The engine's torque follows a curve over engine speed and is capped by
// the maximum power; both maxima may be changed at any time (a boost adds to them) and
// count from the next physics step. With the automatic clutch the engine never stalls:
// the clutch slips until the wheels carry the engine above its launch speed.
#include <array>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace Kestrix::Car {

class Drivetrain : public engine::Component {
 public:
  static constexpr int kReverse = 0;
  static constexpr int kNeutral = 1;
  static constexpr int kFirst = 2;
  static constexpr int kTopGear = 7;

  // Engine.
  float maxPower = 330.0f;   // kW
  float maxTorque = 330.0f;  // N·m
  float idleRpm = 4000.0f;
  float maxRpm = 14000.0f;
  float launchRpm = 9000.0f;        // where the automatic clutch holds the engine at full throttle
  float engineBrakeTorque = 45.0f;  // N·m at maximum engine speed with the throttle closed
  // Torque as a fraction of maxTorque over engine speed as a fraction of maxRpm.
  std::vector<engine::Vector2> torqueCurve{{0.0f, 0.55f}, {0.3f, 0.7f},  {0.55f, 0.92f},
                                           {0.75f, 1.0f}, {0.9f, 0.95f}, {1.0f, 0.85f}};
  // Gearbox; the reverse ratio is negative, neutral's is 0.
  std::array<float, 8> gearRatios{-3.2f, 0.0f, 3.0f, 2.25f, 1.8f, 1.5f, 1.28f, 1.12f};
  float finalDriveRatio = 4.3f;
  float efficiency = 0.9f;
  float shiftUpRpm = 13200.0f;
  float shiftDownRpm = 8300.0f;
  float shiftTime = 0.06f;  // s without drive while a gear goes in
  bool automatic = true;
  bool automaticReverse = true;
  bool automaticClutch = true;
  bool hPatternShifter = false;

  int Gear() const { return gear_; }
  int NeutralGear() const { return kNeutral; }
  float Rpm() const { return rpm_; }
  float MaxRpm() const { return maxRpm; }
  bool EngineRunning() const { return running_; }
  bool Shifting() const { return shiftTimer_ > 0; }

  // Puts the gearbox in `gear` (clamped to 0..7); no change when it already is.
  void Shift(int gear);
  void StartEngine();

  // Engine torque in N·m at `rpm` with the throttle at `throttle`, before the gearbox.
  float EngineTorque(float rpm, float throttle) const;

  // Advances the engine by one physics step and returns the drive force at the tyres
  // (N, negative backwards) for the driven wheels' road speed `wheelSpeed` (m/s).
  float Step(float dt, float throttle, float clutchPedal, float wheelSpeed, float wheelRadius);

 private:
  float TotalRatio(int gear) const { return gearRatios[static_cast<std::size_t>(gear)] * finalDriveRatio; }
  void AutoShift(float wheelRpm, float throttle);

  int gear_ = kNeutral;
  float rpm_ = 4000.0f;
  bool running_ = true;
  float shiftTimer_ = 0;
};

}  // namespace Kestrix::Car
