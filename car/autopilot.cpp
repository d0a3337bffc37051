#include "car/autopilot.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"

namespace Race {

using engine::Vector3;
using Kestrix::Car::Drivetrain;

namespace {
constexpr float kGravity = 9.81f;
constexpr float kStuckSpeed = 3.0f;    // m/s below which a car that wants to drive is not getting anywhere
constexpr float kStuckTime = 2.0f;     // s of that before it backs out
constexpr float kBackingTime = 1.8f;   // s of backing out
constexpr float kRampLength = 40.0f;  // m over which a detour eases in and out
constexpr float kCrawlSpeed = 4.0f;   // the plan never goes below this, so the car never stops
}  // namespace

Autopilot::Autopilot(DrivingLine line, AutopilotOptions options) : line_(std::move(line)), options_(options) {
  options_.skill = std::clamp(options_.skill, 0.0f, 1.0f);
  go_ = !options_.holdUntilGo;
}

void Autopilot::OnStart() { TakeControl(); }

void Autopilot::TakeControl() {
  car_ = gameObject().GetComponent<Kestrix::Car::CarDynamics>();
  auto* controller = gameObject().GetComponent<Kestrix::Car::AICarController>();
  if (!car_ || !controller) {
    spdlog::error("Autopilot on \"{}\" needs CarDynamics and an AICarController on its object", gameObject().Name());
    return;
  }
  controller->SetDriver(this);
  car_->SetController("ai");
  controlSince_ = engine().time().time;
  PlanSpeeds();
}

// The fastest speed at each point that the car can hold through the bend and brake
// down from for the bends after it, with grip and braking scaled by skill.
void Autopilot::PlanSpeeds() {
  const auto& s = car_->Settings();
  const float skill = options_.skill;
  const float grip = s.tyreGrip * (0.5f + 0.45f * skill);
  const float aero = 0.5f * s.airDensity * s.downforceArea / s.mass;  // extra g per (m/s)²
  const float braking = (0.4f + 0.45f * skill) * 24.0f;
  const float top = 50.0f + 45.0f * skill;
  const auto& points = line_.Points();
  const std::size_t n = points.size();
  plan_.assign(n, top);
  for (std::size_t i = 0; i < n; ++i) {
    const float k = std::abs(points[i].curvature);
    const float denominator = k - grip * aero;
    if (denominator > 1e-6f) plan_[i] = std::min(top, std::sqrt(grip * kGravity / denominator));
    plan_[i] = std::max(std::min(plan_[i], SpeedCap(points[i].distance)), kCrawlSpeed);
  }
  // Brake in time: twice round a closed line so the bends after the start count too.
  const std::size_t passes = line_.Closed() ? 2 : 1;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    for (std::size_t k = n; k-- > 0;) {
      const std::size_t next = k + 1 < n ? k + 1 : (line_.Closed() ? 0 : n);
      if (next == n) continue;
      float gap = points[next].distance - points[k].distance;
      if (gap <= 0) gap += line_.Length();
      plan_[k] = std::min(plan_[k], std::sqrt(plan_[next] * plan_[next] + 2.0f * braking * gap));
    }
  }
}

float Autopilot::PlannedSpeed(float distance) const {
  if (plan_.empty()) return 0;
  distance = line_.Wrap(distance);
  const auto& points = line_.Points();
  auto it = std::upper_bound(points.begin(), points.end(), distance,
                             [](float d, const LinePoint& p) { return d < p.distance; });
  const std::size_t i = it == points.begin() ? 0 : static_cast<std::size_t>(it - points.begin()) - 1;
  return plan_[i];
}

// How much of a detour applies at `distance`: 1 inside it, easing to 0 over the ramps.
static float DetourWeight(const Detour& d, float distance) {
  if (distance >= d.from && distance <= d.to) return 1;
  const float gap = distance < d.from ? d.from - distance : distance - d.to;
  return gap < kRampLength ? 1.0f - gap / kRampLength : 0.0f;
}

float Autopilot::LateralTarget(float distance) const {
  float lateral = 0;
  for (const auto& d : {options_.cut, options_.scrape})
    if (d) lateral += d->lateral * DetourWeight(*d, distance);
  return lateral;
}

float Autopilot::SpeedCap(float distance) const {
  float cap = 1e9f;
  for (const auto& d : {options_.cut, options_.scrape})
    if (d && d->speed > 0 && DetourWeight(*d, distance) > 0) cap = std::min(cap, d->speed);
  return cap;
}

void Autopilot::Refresh() {
  const std::uint64_t frame = engine().time().frameCount;
  if (frame == refreshedFrame_) return;
  refreshedFrame_ = frame;
  throttle_ = brake_ = steer_ = 0;
  handbrake_ = 0;
  if (!car_) return;
  if (!go_ && options_.falseStartAfter >= 0 && engine().time().time - controlSince_ >= options_.falseStartAfter)
    go_ = true;
  if (!go_) {
    handbrake_ = 1;
    return;
  }

  const Vector3 position = transform().Position();
  const auto here = line_.Project(position, distance_);
  distance_ = here.distance;
  const float speed = car_->Speed();
  const auto& s = car_->Settings();

  // Pure pursuit of a point ahead on the (possibly offset) line.
  const float lookahead = std::clamp(5.0f + 0.32f * std::max(speed, 0.0f), 7.0f, 40.0f);
  const float aim = distance_ + lookahead;
  const LinePoint ahead = line_.At(aim);
  const Vector3 target = ahead.position + ahead.right * LateralTarget(line_.Wrap(aim));
  const Vector3 forward = transform().Forward();
  const Vector3 flatForward = Vector3{forward.x, 0, forward.z}.Normalized();
  const Vector3 toTarget = Vector3{target.x - position.x, 0, target.z - position.z};
  const float distanceToTarget = std::max(toTarget.Magnitude(), 1.0f);
  const Vector3 right{flatForward.z, 0, -flatForward.x};
  const float sinAlpha = toTarget.Dot(right) / distanceToTarget;
  const float wheelbase = s.frontAxle - s.rearAxle;
  const float wheelAngle = std::atan(2.0f * wheelbase * sinAlpha / distanceToTarget);
  steer_ = std::clamp(wheelAngle / s.maxSteerAngle, -1.0f, 1.0f);
  if (Recover(speed, engine().time().time)) {
    // Backing up, opposite lock swings the nose towards the point it wants to reach.
    steer_ = -steer_;
    if (car_->drivetrain().automaticReverse)
      brake_ = 0.7f;  // in reverse the brake pedal backs the car up
    else
      throttle_ = 0.7f;
    return;
  }

  // Speed: the plan here and a little ahead, lower while far off the line.
  float wanted = std::min(PlannedSpeed(distance_), PlannedSpeed(distance_ + std::max(speed, 0.0f) * 0.4f));
  const float offLine = std::abs(here.lateral - LateralTarget(distance_));
  if (offLine > 3.0f) wanted = std::max(kCrawlSpeed, wanted * std::max(0.5f, 1.0f - (offLine - 3.0f) * 0.08f));
  if (speed < wanted - 0.5f) {
    throttle_ = std::clamp(0.25f + (wanted - speed) * 0.35f, 0.0f, 1.0f);
  } else if (speed > wanted + 1.0f && speed > kCrawlSpeed) {
    brake_ = std::clamp((speed - wanted) * 0.2f, 0.0f, 1.0f);
  } else {
    throttle_ = 0.2f;
  }
}

bool Autopilot::Recover(float speed, double now) {
  const float dt = lastRefresh_ < 0 ? 0.0f : static_cast<float>(now - lastRefresh_);
  lastRefresh_ = now;
  if (reversingUntil_ > 0) {
    if (now < reversingUntil_) return true;
    reversingUntil_ = 0;
    stuckFor_ = 0;
    // Out of the spot: the lean on the barrier is over, whatever was left of it.
    if (options_.scrape) {
      options_.scrape.reset();
      PlanSpeeds();
    }
    return false;
  }
  stuckFor_ = speed < kStuckSpeed ? stuckFor_ + dt : 0.0f;
  if (stuckFor_ < kStuckTime) return false;
  ++recoveries_;
  reversingUntil_ = now + kBackingTime;
  spdlog::debug("Autopilot stuck at {:.0f} m along the line: backing out", distance_);
  return true;
}

float Autopilot::GetThrottleInput() {
  Refresh();
  return throttle_;
}
float Autopilot::GetBrakeInput() {
  Refresh();
  return brake_;
}
float Autopilot::GetSteerInput() {
  Refresh();
  return steer_;
}
float Autopilot::GetHandbrakeInput() {
  Refresh();
  return handbrake_;
}

int Autopilot::GetTargetGear() {
  Refresh();
  if (!car_) return Drivetrain::kNeutral;
  const int gear = car_->Gear();
  if (go_ && reversingUntil_ > 0) return Drivetrain::kReverse;
  // Forwards otherwise: out of reverse or neutral as soon as it is driving.
  if (go_ && gear <= Drivetrain::kNeutral) return Drivetrain::kFirst;
  return gear;
}

}  // namespace Race
