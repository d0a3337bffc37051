#include "domain/car_check.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <vector>

namespace Redirar::Server::Domain {
namespace {

constexpr float kStep = 0.02f;
constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265f;
// Central differences over this many steps each side, for speed and again for acceleration.
constexpr std::size_t kSpan = 2;
// A car backing out of a barrier points away from its travel; the gearbox caps that speed.
constexpr float kReverseTopSpeed = 10.5f;

struct V3 {
  double x = 0, y = 0, z = 0;
  V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator*(double s) const { return {x * s, y * s, z * s}; }
  double Dot(const V3& o) const { return x * o.x + y * o.y + z * o.z; }
  double Length() const { return std::sqrt(Dot(*this)); }
};

V3 Place(const CarData& s) { return {s.position.x, s.position.y, s.position.z}; }

// Where the car's nose points: the rotation applied to the forward axis (0, 0, 1).
V3 Nose(const CarRotation& q) {
  return {2.0 * (q.x * q.z + q.w * q.y), 2.0 * (q.y * q.z - q.w * q.x), 1.0 - 2.0 * (q.x * q.x + q.y * q.y)};
}

// Counts how long a condition holds in a row and reports the first run that outlasts the window.
class Streak {
 public:
  explicit Streak(std::size_t steps) : steps_(steps) {}
  bool Broken(bool now, std::size_t i) {
    if (!now) {
      run_ = 0;
      return false;
    }
    if (run_++ == 0) start_ = i;
    return run_ > steps_;
  }
  std::size_t Start() const { return start_; }

 private:
  std::size_t steps_, run_ = 0, start_ = 0;
};

}  // namespace

std::optional<std::string> CheckAgainstCar(const Rules::CarLimits& limits, const CarDataCollection& lap) {
  const auto& s = lap.list;
  auto at = [&](std::size_t i) { return fmt::format("{:.3f} s", s[i].raceTime); };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const CarRotation& q = s[i].rotation;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(std::abs(length - 1.0f) <= kRotationSlack))
      return fmt::format("the car's rotation at {} is not a turn (length {:.3f})", at(i), length);
  }
  const std::size_t n = s.size();
  if (n < 4 * kSpan + 1) return std::nullopt;  // too short to move; the track check refuses it
  std::vector<V3> velocity(n);
  for (std::size_t i = kSpan; i + kSpan < n; ++i)
    velocity[i] = (Place(s[i + kSpan]) - Place(s[i - kSpan])) * (1.0 / (2 * kSpan * kStep));

  const auto window = static_cast<std::size_t>(std::lround(kLimitWindow / kStep));
  Streak top(window), forward(window), braking(window), sideways(window), heading(window);
  float boosted = 0;  // seconds beyond what the engine gives alone
  for (std::size_t i = 2 * kSpan; i + 2 * kSpan < n; ++i) {
    const V3& v = velocity[i];
    const double speed = v.Length();
    if (top.Broken(speed > limits.TopSpeed(), i))
      return fmt::format("the car goes faster than its top speed of {:.0f} m/s at {}", limits.TopSpeed(), at(top.Start()));
    const V3 flat{v.x, 0, v.z};
    const double flatSpeed = flat.Length();
    if (flatSpeed > kWalkingPace) {
      const V3 nose = Nose(s[i].rotation);
      const V3 flatNose{nose.x, 0, nose.z};
      const double cosine = flatNose.Dot(flat) / std::max(1e-9, flatNose.Length() * flatSpeed);
      const double angle = std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / kPi;
      const bool backing = angle > 180.0 - kHeadingSlack && speed < kReverseTopSpeed;
      if (heading.Broken(angle > kHeadingSlack && !backing, i))
        return fmt::format("the car travels {:.0f} degrees away from where it points at {}", angle, at(heading.Start()));
    } else {
      heading.Broken(false, i);
    }
    if (speed < 0.5) {
      forward.Broken(false, i), braking.Broken(false, i), sideways.Broken(false, i);
      continue;
    }
    const V3 a = (velocity[i + kSpan] - velocity[i - kSpan]) * (1.0 / (2 * kSpan * kStep));
    const V3 along = v * (1.0 / speed);
    // What the tyres and the air did, without what the slope did.
    const double push = a.Dot(along) + kGravity * along.y;
    const auto fspeed = static_cast<float>(speed);
    if (forward.Broken(push > limits.BoostedAt(fspeed), i))
      return fmt::format("the car accelerates faster than it can at {:.0f} m/s at {}", speed, at(forward.Start()));
    if (push > limits.ForwardAt(fspeed) && (boosted += kStep) > limits.boostSeconds + kLimitWindow)
      return fmt::format("the car accelerates faster than it can without boost for longer than its {:.0f} s of boost, "
                         "by {}", limits.boostSeconds, at(i));
    if (braking.Broken(-push > limits.BrakingAt(fspeed), i))
      return fmt::format("the car brakes harder than it can at {:.0f} m/s at {}", speed, at(braking.Start()));
    double lateral = 0;
    if (flatSpeed > 0.5) {
      const V3 side{-flat.z / flatSpeed, 0, flat.x / flatSpeed};
      lateral = std::abs(a.Dot(side));
    }
    if (sideways.Broken(lateral > limits.SidewaysAt(fspeed), i))
      return fmt::format("the car turns harder than its grip allows at {:.0f} m/s at {}", speed, at(sideways.Start()));
  }
  return std::nullopt;
}

}  // namespace Redirar::Server::Domain
