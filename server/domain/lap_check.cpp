#include "domain/lap_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Redirar::Server::Domain {
namespace {

// How far the race clock may lag its physics steps: one long frame.
constexpr float kClockLag = 0.3f;
// The car's body is this far behind a gate when its nose enters the trigger.
constexpr float kGateReach = 4.0f;
// The gate's trigger is 1.5 m deep and the car's body reaches 2.2 m ahead of its centre,
// so the race clock stamps a split this far before the centre passes the gate.
constexpr float kSplitReach = 2.95f;
// How far off the grid slot the car may stand at lights out.
constexpr float kGridSlack = 15.0f;
// Beyond the road, the run-off and the barrier, with room for the car's own width.
constexpr float kBeyondBarrier = 5.0f;

float Distance(const CarPosition& a, const CarPosition& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

engine::Vector3 At(const CarPosition& p) { return {p.x, p.y, p.z}; }

}  // namespace

std::optional<std::string> CheckLap(const ::Redirar::Track& track, const CarDataCollection& lap, std::int64_t time_ms,
                                    std::vector<float>* crossings) {
  const auto& samples = lap.list;
  const auto& line = track.line;
  const float length = line.Length();
  const float claimed = static_cast<float>(time_ms) / 1000.0f;
  if (samples.size() < 2) return "a lap needs more than one sample";

  // The recording rate: sample i was taken i steps after the first, and the clock
  // never runs behind the steps.
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float steps = static_cast<float>(i) * kPhysicsStep;
    if (samples[i].raceTime < steps - kClockLag)
      return fmt::format("sample {} is stamped {:.3f} s but was recorded {:.2f} s into the lap", i, samples[i].raceTime,
                         steps);
  }
  if (claimed < static_cast<float>(samples.size() - 1) * kPhysicsStep - kClockLag)
    return fmt::format("{} samples take {:.2f} s to record, more than the {:.3f} s claimed", samples.size(),
                       static_cast<float>(samples.size() - 1) * kPhysicsStep, claimed);

  // The grid.
  const CarPosition& start = lap.StartPosition().position;
  const float grid = line.Wrap(track.definition.gridDistance);
  const auto onGrid = line.Project(At(start), grid, 60);
  float gridOff = std::abs(onGrid.distance - grid);
  if (line.Closed()) gridOff = std::min(gridOff, length - gridOff);
  if (gridOff > kGridSlack || std::abs(onGrid.lateral) > line.At(grid).halfWidth + kGridSlack)
    return "the lap does not start on the grid";

  // The gates, as distances run from the grid.
  std::vector<float> gates;
  for (float d : track.checkpointDistances) {
    float run = d - track.definition.gridDistance;
    if (line.Closed() && run <= 0) run += length;
    gates.push_back(run);
  }
  float widest = std::max(track.definition.runOff, 20.0f);
  for (const auto& side : track.definition.sides)
    if (side.runOff) widest = std::max(widest, *side.runOff);

  const float maxStep = kTopSpeed * kPhysicsStep;
  CarPosition previous = start;
  float along = onGrid.distance;  // where on the line the car is
  float run = 0;                  // how far it has come from the grid, along the line
  std::size_t next = 0;
  std::size_t crossed = 0;  // gates the car's centre has passed
  if (crossings) crossings->clear();
  float lastTime = lap.StartPosition().raceTime;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const CarPosition& p = samples[i].position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return fmt::format("sample {} is not a place", i);
    const float step = Distance(previous, p);
    if (step > maxStep)
      return fmt::format("the car moves {:.1f} m in one step at {:.3f} s, faster than it can go", step,
                         samples[i].raceTime);
    previous = p;
    // A step is at most a few metres, so the nearest point is close to the last one.
    const auto here = line.Project(At(p), along, 12);
    if (std::abs(here.lateral) > line.At(here.distance).halfWidth + widest + kBeyondBarrier)
      return fmt::format("the car is {:.0f} m off the road at {:.3f} s, beyond the barriers", std::abs(here.lateral),
                         samples[i].raceTime);
    float moved = here.distance - along;
    if (line.Closed()) {
      if (moved > length / 2) moved -= length;
      if (moved < -length / 2) moved += length;
    }
    const float before = run;
    run += moved;
    along = here.distance;
    for (; crossings && crossed < gates.size() && run >= gates[crossed] - kSplitReach; ++crossed) {
      const float f = run > before ? (gates[crossed] - kSplitReach - before) / (run - before) : 1.0f;
      crossings->push_back(lastTime + std::clamp(f, 0.0f, 1.0f) * (samples[i].raceTime - lastTime));
    }
    lastTime = samples[i].raceTime;
    while (next < gates.size() && run >= gates[next] - kGateReach) ++next;
  }
  if (next < gates.size()) {
    const auto& c = track.definition.checkpoints;
    const bool finish = next + 1 == gates.size();
    return finish ? std::string("the lap does not reach the finish")
                  : fmt::format("the lap misses checkpoint {}", next < c.size() ? c[next].position : 0);
  }
  return std::nullopt;
}

}  // namespace Redirar::Server::Domain
