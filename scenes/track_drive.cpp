/*
 * Drives one lap in an engine of its own and turns what the physics world reports into a
 * LapResult. DriveLap loads the scene, puts a watcher and the autopilot on the car and steps
 * frames until the watcher marks the result finished or time runs out. The watcher writes through
 * a reference to DriveLap's result. CutThrough and ScrapeAlong work out sideways offsets for the
 * autopilot's options, negative to the left of the centre line.
 */
#include "scenes/track_drive.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/vehicle/car_dynamics.h"
#include "scenes/track_markers.h"
#include "scenes/track_scene.h"

namespace Redirar {

namespace {

// Rides on the car and keeps the lap's books from what the physics world reports.
class LapWatcher : public engine::Component {
 public:
  explicit LapWatcher(LapResult& result) : result_(result) {}
  int nextCheckpoint = 0;  // index into the checkpoints in position order
  int checkpointCount = 0;
  double startTime = 0;

  // Only the checkpoint that is due counts. With positions 1 to 4, touching 2 before 1 does
  // nothing and the lap still waits for 1. The finish must be last in `positions`: it sets
  // `finished`, which stops the index from running past the end.
  void OnTriggerEnter(const engine::TriggerContact& contact) override {
    if (contact.tag == "PenaltyZone") ++result_.penaltyZoneEntries;
    if (contact.tag != "Checkpoint" || result_.finished) return;
    auto* marker = contact.other->GetComponent<CheckpointMarker>();
    if (!marker || marker->position != positions[static_cast<std::size_t>(nextCheckpoint)]) return;
    const float now = static_cast<float>(engine().time().time - startTime);
    ++nextCheckpoint;
    if (marker->finish) {
      result_.finished = true;
      result_.time = now;
    } else {
      result_.splits.push_back(now);
    }
  }
  void OnCollisionEnter(const engine::Collision& c) override { Notice(c); }
  void OnCollisionStay(const engine::Collision& c) override { Notice(c); }

  std::vector<int> positions;

 private:
  void Notice(const engine::Collision& c) {
    if (c.materialName != "Track (Instance)" && c.materialName != "Pneu_barrier (Instance)") return;
    const long step = engine::PhysicsWorld::Of(scene())->StepCount();
    // Several contacts in one physics step count once, whichever callback brings them. The initial
    // -1 matches no step, so the first contact is counted.
    if (step != lastCostlyStep_) ++result_.costlyContactSteps;
    lastCostlyStep_ = step;
  }
  LapResult& result_;
  long lastCostlyStep_ = -1;
};

}  // namespace

// The offset aims at the middle of the zone: a half-width of 6 m, an offset of 0 and a zone 10 m
// wide give 11 m from the centre line.
Race::Detour CutThrough(const Track& track, int zoneId) {
  for (const auto& z : track.definition.penaltyZones) {
    if (z.id != zoneId) continue;
    const float halfWidth = track.line.At((z.from + z.to) * 0.5f).halfWidth;
    const float dir = z.side == TrackSide::Left ? -1.0f : 1.0f;
    return {z.from, z.to, dir * (halfWidth + z.offset + z.width * 0.5f), 25.0f};
  }
  throw std::out_of_range(fmt::format("{} has no penalty zone {}", track.SceneName(), zoneId));
}

Race::Detour ScrapeAlong(const Track& track, float from, float to, TrackSide side) {
  // Finds the last point at or before the middle of the stretch: for points at 0, 2 and 4 m and a
  // middle of 3 m, index 1. The points must be sorted by distance, the middle must not lie before
  // the first, and `samples` must run parallel to them, as the same index is used for both.
  const std::size_t i = static_cast<std::size_t>(
      std::upper_bound(track.line.Points().begin(), track.line.Points().end(), (from + to) * 0.5f,
                       [](float d, const Race::LinePoint& p) { return d < p.distance; }) -
      track.line.Points().begin() - 1);
  const int k = side == TrackSide::Left ? 0 : 1;
  // Aim a little past the barrier's face so the body keeps pressing on it.
  const float lateral = track.line.Points()[i].halfWidth + track.samples[i].runOff[k] - 0.6f;
  return {from, to, side == TrackSide::Left ? -lateral : lateral, 12.0f};
}

LapResult DriveLap(std::shared_ptr<const Track> track, Race::AutopilotOptions options, float timeLimit) {
  LapResult result;
  engine::Engine engine;
  // The lambda keeps its own shared pointer, so the track lives as long as the scene can be
  // loaded.
  engine.RegisterScene(track->SceneName(), [track](engine::Scene& scene) { BuildTrackScene(scene, track); });
  engine.LoadScene(track->SceneName());
  engine::GameObject* car = engine.ActiveScene().Find("Redirar");
  auto& watcher = car->AddComponent<LapWatcher>(result);
  // Must be filled before the first frame, since OnTriggerEnter indexes it without a check.
  for (const auto& c : track->definition.checkpoints) watcher.positions.push_back(c.position);
  car->AddComponent<Race::Autopilot>(track->line, options);
  auto* dynamics = car->GetComponent<Kestrix::Car::CarDynamics>();
  // The limit becomes a count of frames: the default 400 s gives 20000.
  const int frames = static_cast<int>(timeLimit / 0.02f);
  for (int i = 0; i < frames && !result.finished; ++i) {
    engine.Frame(0.02f);
    result.topSpeed = std::max(result.topSpeed, dynamics->Speed());
  }
  if (!result.finished) result.time = static_cast<float>(engine.time().time);
  result.physicsSteps = engine::PhysicsWorld::Of(engine.ActiveScene())->StepCount();
  return result;
}

}  // namespace Redirar
