#pragma once
// The autopilot: an "ai"-mode driver that follows a driving line. It steers by pure
// pursuit of a point ahead on the line and keeps to a speed plan worked out from the
// line's curvature, the car's grip and braking, both scaled by its skill: 0 drives
// carefully and slowly, 1 on the limit. It never brakes to a standstill, so the car's
// automatic reverse does not engage on its own. When the car is stuck all the same
// (nose in a barrier, pinned on a wall) it backs out, turning its nose towards the line,
// and drives on. It serves the headless game, the tests, the benchmarks and the
// trophy-ghost generator.
//
// For the race logic it can also misbehave on purpose: hold still until told to go,
// pull away early (a false start), cut through a stretch beside the road (a penalty
// zone) and lean on a barrier for a while (collision penalties).
#include <optional>
#include <vector>

#include "track/driving_line.h"
#include "engine/component.h"
#include "engine/vehicle/car_ai.h"

namespace Kestrix::Car {
class AICarController;
class CarDynamics;
}  // namespace Kestrix::Car

namespace Race {

// A stretch of the line driven off-centre: from `from` to `to` (m along the line) the
// car aims `lateral` metres to the right of the centre line (negative: left), at no more
// than `speed` m/s when that is above 0.
struct Detour {
  float from = 0;
  float to = 0;
  float lateral = 0;
  float speed = 0;
};

struct AutopilotOptions {
  float skill = 0.5f;
  bool holdUntilGo = false;     // handbrake on until Go()
  float falseStartAfter = -1;   // >= 0: pulls away this many seconds after taking control, go or not
  std::optional<Detour> cut = std::nullopt;   // through a penalty zone
  std::optional<Detour> scrape = std::nullopt;  // along a barrier
};

class Autopilot : public engine::Component, public Kestrix::Car::ICarAI {
 public:
  Autopilot(DrivingLine line, AutopilotOptions options);

  // Makes this the car's "ai" driver and switches the car to that mode; done on start.
  void TakeControl();
  void Go() { go_ = true; }
  bool Driving() const { return go_; }
  // Backing out of a spot where it got stuck, and how often it has done so this race.
  bool Recovering() const { return reversingUntil_ > 0; }
  int Recoveries() const { return recoveries_; }
  const AutopilotOptions& Options() const { return options_; }
  // Where the car is along the line, and the plan's speed there.
  float Distance() const { return distance_; }
  float PlannedSpeed(float distance) const;

  float GetThrottleInput() override;
  float GetBrakeInput() override;
  float GetSteerInput() override;
  float GetHandbrakeInput() override;
  float GetClutchInput() override { return 0; }
  bool IsEngineStarted() override { return true; }
  int GetTargetGear() override;

 protected:
  void OnStart() override;

 private:
  void Refresh();
  // Counts the time spent stuck and starts or ends backing out; true while backing out.
  bool Recover(float speed, double now);
  void PlanSpeeds();
  float LateralTarget(float distance) const;
  float SpeedCap(float distance) const;

  DrivingLine line_;
  AutopilotOptions options_;
  Kestrix::Car::CarDynamics* car_ = nullptr;
  std::vector<float> plan_;  // per line point, m/s
  bool go_ = false;
  double controlSince_ = -1;
  std::uint64_t refreshedFrame_ = ~0ull;
  float distance_ = -1;
  float throttle_ = 0, brake_ = 0, steer_ = 0, handbrake_ = 0;
  float stuckFor_ = 0;         // s at a crawl while wanting to drive
  double reversingUntil_ = 0;  // game time the backing out ends; 0: driving forwards
  double lastRefresh_ = -1;
  int recoveries_ = 0;
};

}  // namespace Race
