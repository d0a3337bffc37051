#include "keyboard_driver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "options/steering_sensitivity.h"

namespace Redirar::Testing {

using engine::Vector3;

namespace {
constexpr float kGravity = 9.81f;
constexpr float kSlowest = 8;           // m/s it never brakes below, so a held brake never backs it up
constexpr float kStuckSpeed = 1.0f;     // m/s
constexpr float kStuckTime = 1.5f;      // s at that while wanting to drive, before it backs away
constexpr float kBackingTime = 2.4f;    // s of brake held: 0.4 s to engage reverse, then backing
constexpr float kSteerBand = 0.1f;      // of the usable lock: nearer than this is near enough

Vector3 Flat(Vector3 v) { return Vector3{v.x, 0, v.z}; }
Vector3 RightOf(Vector3 forward) { return Vector3{forward.z, 0, -forward.x}; }

// `v` turned about the vertical by `angle` radians, to the right for positive angles.
Vector3 Turned(Vector3 v, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const Vector3 right = RightOf(v);
  return Vector3{v.x * c + right.x * s, 0, v.z * c + right.z * s};
}

// Signed angle from `a` to `b` about the vertical, positive to the right.
float AngleBetween(Vector3 a, Vector3 b) {
  return std::atan2(Flat(b).Dot(RightOf(Flat(a))), Flat(b).Dot(Flat(a)));
}
}  // namespace

KeyboardDriver::KeyboardDriver(Race::DrivingLine line, KeyboardDriverSettings settings, Kestrix::Car::CarSettings car)
    : line_(std::move(line)), settings_(settings), car_(car) {}

std::vector<Race::LinePoint> KeyboardDriver::RoadInSight(const CarSighting& seen, float& along) {
  const auto here = line_.Project(seen.position, hint_);
  hint_ = here.distance;
  along = here.distance;
  std::vector<Race::LinePoint> road;
  const Vector3 forward = Flat(seen.forward).Normalized();
  const Vector3 right = RightOf(forward);
  const auto& points = line_.Points();
  if (points.empty()) return road;
  // The first sample past the car, then on along the line.
  const auto first = std::upper_bound(points.begin(), points.end(), here.distance,
                                      [](float d, const Race::LinePoint& p) { return d < p.distance; });
  std::size_t i = static_cast<std::size_t>(first - points.begin());
  for (std::size_t k = 0; k < points.size(); ++k, ++i) {
    if (i >= points.size()) {
      if (!line_.Closed()) break;
      i = 0;
    }
    Race::LinePoint p = points[i];
    float ahead = p.distance - here.distance;
    if (ahead < 0) ahead += line_.Length();
    if (ahead > settings_.minimapHalfSize) break;
    const Vector3 offset = Flat(p.position - seen.position);
    const float x = offset.Dot(right), z = offset.Dot(forward);
    const bool inView = z > 0 && offset.Magnitude() <= settings_.viewDistance;
    const bool onMinimap = std::abs(x) <= settings_.minimapHalfSize && std::abs(z) <= settings_.minimapHalfSize;
    if (!inView && !onMinimap) continue;
    p.distance = here.distance + ahead;  // counted on from the car, past the line's end on a closed track
    road.push_back(p);
  }
  return road;
}

float KeyboardDriver::CornerSpeed(float curvature) const {
  const float grip = car_.tyreGrip * settings_.gripShare;
  const float aero = 0.5f * car_.airDensity * car_.downforceArea / car_.mass;
  float fastest = std::numeric_limits<float>::infinity();
  const float denominator = curvature - grip * aero;
  if (denominator > 1e-6f) fastest = std::sqrt(grip * kGravity / denominator);
  // A held key turns the car less the faster it goes: as fast as a share of that lock holds the bend.
  const float wheelbase = car_.frontAxle - car_.rearAxle;
  if (curvature > 1e-6f) {
    const float room = car_.maxSteerAngle * settings_.lockShare / (wheelbase * curvature) - 1;
    fastest = std::min(fastest, room > 0 ? car_.steerSpeedReference * std::sqrt(room) : 0.0f);
  }
  return std::max(fastest, kSlowest);
}

float KeyboardDriver::SpeedWanted(const std::vector<Race::LinePoint>& road, float along, float speed) const {
  // Braking starts a little after it decides to, and the key stays down a while.
  const float late = std::max(speed, 0.0f) * settings_.shortestHold;
  auto from = [&](float bendSpeed, float distance) {
    return std::sqrt(bendSpeed * bendSpeed + 2 * settings_.braking * std::max(0.0f, distance - along - late));
  };
  float wanted = std::numeric_limits<float>::infinity();
  for (const Race::LinePoint& p : road) wanted = std::min(wanted, from(CornerSpeed(std::abs(p.curvature)), p.distance));
  const bool lineGoesOn = line_.Closed() || road.empty() || road.back().distance < line_.Length() - 1;
  if (lineGoesOn) wanted = std::min(wanted, from(settings_.unseenBendSpeed, road.empty() ? along : road.back().distance));
  return std::max(wanted, kSlowest);
}

float KeyboardDriver::SteeringWanted(const std::vector<Race::LinePoint>& road, float along, Vector3 position,
                                     Vector3 forward, float speed) const {
  if (road.empty()) return 0;
  // Looking further ahead the faster it goes, as a driver's eyes do; nearer points make
  // late reactions weave.
  const float lookahead = std::clamp(6 + 0.7f * std::abs(speed), 10.0f, 60.0f);
  const Race::LinePoint* target = &road.back();
  for (const Race::LinePoint& p : road)
    if (p.distance - along >= lookahead) {
      target = &p;
      break;
    }
  const Vector3 toTarget = Flat(target->position - position);
  const float distance = std::max(toTarget.Magnitude(), 1.0f);
  const float sinAlpha = toTarget.Dot(RightOf(Flat(forward).Normalized())) / distance;
  const float wheelbase = car_.frontAxle - car_.rearAxle;
  const float wheelAngle = std::atan(2 * wheelbase * sinAlpha / distance);
  return std::clamp(wheelAngle / Kestrix::Car::SteerLimit(car_, std::abs(speed)), -1.0f, 1.0f);
}

void KeyboardDriver::Release(bool& key, double since, bool want, double now) const {
  if (key && !want && now - since >= settings_.shortestHold) key = false;
}

void KeyboardDriver::Press(bool& key, double& since, bool want, double now) {
  if (!key && want) {
    key = true;
    since = now;
  }
}

ArrowKeys KeyboardDriver::Drive(const CarSighting& now) {
  // What its fingers did since the last call turned the wheel as the car's easing does.
  const float dt = lastTime_ < 0 ? 0.0f : static_cast<float>(now.time - lastTime_);
  lastTime_ = now.time;
  const float multiplier = SteeringSensitivity::compute(settings_.sensitivity);
  feel_.Step(static_cast<float>(keys_.right) - static_cast<float>(keys_.left), 1, multiplier, dt);

  seen_.push_back(now);
  while (seen_.size() > 2 && seen_[1].time <= now.time - settings_.reaction - 0.2) seen_.pop_front();
  // The sighting it acts on now, and one a little before it, to tell how the car turned.
  const CarSighting* seen = nullptr;
  const CarSighting* before = nullptr;
  for (const CarSighting& s : seen_) {
    if (s.time > now.time - settings_.reaction) break;
    seen = &s;
  }
  for (const CarSighting& s : seen_)
    if (seen && s.time <= seen->time - 0.1) before = &s;
  bool wantUp = false, wantDown = false, wantLeft = false, wantRight = false;
  if (seen && seen->lightsOut) {
    // Carried forward over its reaction time: on along the nose, turning as it was.
    const float lag = settings_.reaction;
    const float speed = seen->speed;
    float yawRate = 0;
    if (before) yawRate = AngleBetween(before->forward, seen->forward) / static_cast<float>(seen->time - before->time);
    const Vector3 nose = Flat(seen->forward).Normalized();
    const Vector3 position = seen->position + Turned(nose, yawRate * lag * 0.5f) * (speed * lag);
    const Vector3 forward = Turned(nose, yawRate * lag);
    float along = 0;
    const std::vector<Race::LinePoint> road = RoadInSight(*seen, along);
    along += speed * lag;
    float steer = SteeringWanted(road, along, position, forward, speed);

    // Stuck: against a wall, going nowhere while it wants to drive.
    if (backingUntil_ < 0) {
      const bool crawling = std::abs(speed) < kStuckSpeed;
      if (!crawling)
        stuckSince_ = -1;
      else if (stuckSince_ < 0)
        stuckSince_ = now.time;
      if (crawling && now.time - stuckSince_ >= kStuckTime) {
        backingUntil_ = now.time + kBackingTime;
        ++recoveries_;
      }
    }
    if (backingUntil_ >= 0 && now.time < backingUntil_) {
      // Backing up, the opposite lock swings the nose towards the road ahead.
      wantDown = true;
      steer = -steer;
    } else {
      backingUntil_ = -1;
      if (stuckSince_ >= 0 && now.time - stuckSince_ >= kStuckTime) stuckSince_ = -1;
      const float wanted = SpeedWanted(road, along, speed);
      wantUp = speed < wanted - 0.5f;
      wantDown = speed > wanted + 1.5f && speed > kSlowest;
    }
    // More lock one way than its fingers have given: that key; less: let go.
    const float felt = feel_.Value();
    if (steer > felt + kSteerBand)
      wantRight = steer > 0;
    else if (steer < felt - kSteerBand)
      wantLeft = steer < 0;
  }
  // Let go first, then press, so two opposite keys are never down together.
  const double t = now.time;
  Release(keys_.up, upSince_, wantUp, t);
  Release(keys_.down, downSince_, wantDown, t);
  Release(keys_.left, leftSince_, wantLeft, t);
  Release(keys_.right, rightSince_, wantRight, t);
  Press(keys_.up, upSince_, wantUp && !keys_.down, t);
  Press(keys_.down, downSince_, wantDown && !keys_.up, t);
  Press(keys_.left, leftSince_, wantLeft && !keys_.right, t);
  Press(keys_.right, rightSince_, wantRight && !keys_.left, t);
  return keys_;
}

}  // namespace Redirar::Testing
