/*
 * Turns throttle, clutch pedal and driven-wheel speed into a drive force, one physics step at a
 * time. Step converts road speed to engine speed through the current gear, lets AutoShift change
 * gear, then decides whether the engine is stopped, revving freely, slipping on the clutch or
 * locked to the wheels. Shift starts a timer that keeps engine and wheels uncoupled until later
 * Step calls run it down.
 */
#include "engine/vehicle/drivetrain.h"

#include <algorithm>
#include <cmath>

namespace Kestrix::Car {

namespace {
constexpr float kRpmPerRadPerSecond = 60.0f / (2.0f * engine::kPi);
}

void Drivetrain::Shift(int gear) {
  gear = std::clamp(gear, kReverse, kTopGear);
  if (gear == gear_) return;
  gear_ = gear;
  shiftTimer_ = shiftTime;
}

void Drivetrain::StartEngine() {
  if (running_) return;
  running_ = true;
  rpm_ = idleRpm;
}

float Drivetrain::EngineTorque(float rpm, float throttle) const {
  if (!running_ || maxRpm <= 0 || torqueCurve.empty()) return 0;
  const float x = std::clamp(rpm / maxRpm, 0.0f, 1.0f);
  float fraction = torqueCurve.back().y;
  for (std::size_t i = 1; i < torqueCurve.size(); ++i) {
    if (x > torqueCurve[i].x) continue;
    const engine::Vector2 a = torqueCurve[i - 1], b = torqueCurve[i];
    // With the default curve, 7000 of 14000 rpm gives x = 0.5, between 0.3 and 0.55: 0.7 + 0.22 *
    // 0.2 / 0.25 = 0.876. Two points at the same x take the later value instead of dividing by
    // zero.
    fraction = b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
    break;
  }
  float torque = std::max(0.0f, maxTorque) * fraction;
  const float omega = std::max(rpm, 1.0f) / kRpmPerRadPerSecond;
  torque = std::min(torque, std::max(0.0f, maxPower) * 1000.0f / omega);
  return torque * std::clamp(throttle, 0.0f, 1.0f);
}

void Drivetrain::AutoShift(float wheelRpm, float throttle) {
  if (gear_ == kNeutral && throttle > 0.1f) {
    Shift(kFirst);
    return;
  }
  if (gear_ < kFirst || Shifting()) return;
  if (wheelRpm > shiftUpRpm && gear_ < kTopGear) {
    Shift(gear_ + 1);
  } else if (wheelRpm < shiftDownRpm && gear_ > kFirst) {
    // Only when the lower gear leaves room below the shift-up point.
    const float lower = wheelRpm * gearRatios[static_cast<std::size_t>(gear_ - 1)] /
                        gearRatios[static_cast<std::size_t>(gear_)];
    // The margin stops the gearbox from hunting: second at 8200 rpm becomes about 10930 in first,
    // below 13200 * 0.97 = 12804.
    if (lower < shiftUpRpm * 0.97f) Shift(gear_ - 1);
  }
}

float Drivetrain::Step(float dt, float throttle, float clutchPedal, float wheelSpeed, float wheelRadius) {
  throttle = std::clamp(throttle, 0.0f, 1.0f);
  clutchPedal = std::clamp(clutchPedal, 0.0f, 1.0f);
  if (shiftTimer_ > 0) shiftTimer_ = std::max(0.0f, shiftTimer_ - dt);
  // Taken before AutoShift, so it belongs to the old gear. With a positive shiftTime, a shift in
  // this step uncouples the engine and the old ratio yields no force.
  const float ratio = TotalRatio(gear_);
  const float wheelRpm = std::abs(wheelSpeed / std::max(wheelRadius, 0.01f) * ratio) * kRpmPerRadPerSecond;
  if (automatic) AutoShift(wheelRpm, throttle);

  const float freeRpm = idleRpm + throttle * (maxRpm - idleRpm);
  const bool coupled = gear_ != kNeutral && clutchPedal < 0.5f && !Shifting();
  if (!running_) {
    rpm_ = coupled ? wheelRpm : std::max(0.0f, rpm_ - 8000.0f * dt);
    return 0;
  }
  if (!coupled) {
    // Free revving: the engine chases the throttle's speed.
    rpm_ += (freeRpm - rpm_) * std::min(1.0f, 8.0f * dt);
    return 0;
  }
  const float slipRpm = idleRpm + throttle * (launchRpm - idleRpm);
  if (wheelRpm < slipRpm) {
    if (!automaticClutch && wheelRpm < idleRpm * 0.5f) {
      running_ = false;  // a dropped clutch at a standstill stalls the engine
      rpm_ = wheelRpm;
      return 0;
    }
    rpm_ = automaticClutch ? slipRpm : std::max(wheelRpm, idleRpm);
  } else {
    rpm_ = wheelRpm;
  }
  // A manual clutch fades the force out linearly: a pedal at 0.25 passes half, and at 0.5 the
  // engine is uncoupled above.
  const float engage = 1.0f - clutchPedal * 2.0f * (automaticClutch ? 0.0f : 1.0f);
  float torque = rpm_ >= maxRpm ? 0.0f : EngineTorque(rpm_, throttle);
  // Engine braking stops at idle speed. In reverse the negative ratio flips its sign, so it still
  // opposes the motion.
  if (throttle < 0.05f && wheelRpm > idleRpm) torque = -engineBrakeTorque * std::min(1.0f, rpm_ / maxRpm);
  return torque * ratio * efficiency * std::clamp(engage, 0.0f, 1.0f) / std::max(wheelRadius, 0.01f);
}

}  // namespace Kestrix::Car
