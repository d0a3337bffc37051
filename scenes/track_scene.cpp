/*
 * Builds a physics scene from a track's data: solid surfaces, trigger volumes, start lamps,
 * braking boards and a car on the grid. Places are given as a distance along the centre line plus
 * a sideways offset, negative to the left, and markers on the objects carry the numbers that race
 * code reads back. RegisterTrackScenes turns each readable file into a shared track and registers
 * a callback that builds its scene. Everything except the car hangs under the "Track" object.
 */
#include "scenes/track_scene.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/vehicle/car_dynamics.h"
#include "scenes/track_markers.h"
#include "scenes/track_surfaces.h"

namespace Redirar {

using engine::Vector3;

namespace {
constexpr float kTriggerHeight = 3.0f;
constexpr float kLampSpacing = 1.2f;
constexpr float kCarRideHeight = 0.354f;  // the centre of mass over the road at rest
constexpr float kBoardGap = 4.0f;  // from the road's edge to a braking board, clear of the kerb
}  // namespace

void BuildTrackScene(engine::Scene& scene, std::shared_ptr<const Track> track) {
  scene.SetPhysics(std::make_unique<engine::PhysicsWorld>());
  const Track& t = *track;
  engine::GameObject& root = scene.CreateObject("Track");
  root.AddComponent<TrackLayout>(track);

  engine::GameObject& surfaces = scene.CreateObject("Surfaces", &root);
  // The meshes run parallel to the submeshes, so index k must mean the same surface in both. The
  // material name serves both as the object's name and as the key to its collider settings.
  const auto meshes = SurfacesOf(track);
  for (std::size_t k = 0; k < t.mesh.submeshes.size(); ++k)
    scene.CreateObject(t.mesh.submeshes[k].material, &surfaces)
        .AddComponent<engine::Collider>(engine::ColliderShape::Shared(meshes->meshes[k]),
                                        SurfaceSettings(t.mesh.submeshes[k].material));
  // A car that jumps a barrier lands on grass instead of falling for ever.
  scene.CreateObject("Land", &root)
      .AddComponent<engine::Collider>(
          engine::ColliderShape::Box({Track::kLandHalfSize, 0.5f, Track::kLandHalfSize}, {0, t.landHeight - 0.5f, 0}),
          SurfaceSettings("Grass"));

  // A trigger box across the road at `distance`, `halfWidth` wide on each side of `lateral`.
  auto gate = [&](engine::GameObject& object, float distance, float lateral, float halfWidth, float halfDepth) {
    const Race::LinePoint p = t.line.At(distance);
    // The box is centred on its object, so lifting it by half its height (1.5 of 3 m) puts its
    // bottom at road level. Turning it along the line makes halfWidth span the road and halfDepth
    // run along it.
    object.transform().SetPosition(t.RoadPoint(distance, lateral) + Vector3{0, kTriggerHeight * 0.5f, 0});
    object.transform().SetRotation(engine::Quaternion::LookRotation(p.forward));
    engine::ColliderSettings trigger;
    trigger.isTrigger = true;
    object.AddComponent<engine::Collider>(
        engine::ColliderShape::Box({halfWidth, kTriggerHeight * 0.5f, halfDepth}), trigger);
  };

  engine::GameObject& checkpoints = scene.CreateObject("Checkpoints", &root);
  for (std::size_t i = 0; i < t.definition.checkpoints.size(); ++i) {
    const auto& c = t.definition.checkpoints[i];
    // Distances are matched to the definition's checkpoints by index, so both lists must keep the
    // same order.
    const float distance = t.checkpointDistances[i];
    engine::GameObject& o =
        scene.CreateObject(c.finish ? "FinishLine" : "Checkpoint " + std::to_string(c.position), &checkpoints);
    o.SetTag("Checkpoint");
    const Race::LinePoint p = t.line.At(distance);
    // The gate reaches past the road so that a car running wide still crosses it, with at least 20
    // m counted as run-off. A half width of 6 and a run-off of 10 give 6 + 20 + 2 = 28 m to each
    // side; a run-off of 30 gives 38 m. The gate is 1.5 m thick.
    gate(o, distance, 0, p.halfWidth + std::max(t.definition.runOff, 20.0f) + 2.0f, 0.75f);
    o.AddComponent<CheckpointMarker>(c.position, c.finish, distance);
  }

  engine::GameObject& lamps = scene.CreateObject("StartLights", &root);
  const Race::LinePoint lights = t.line.At(t.definition.lightsDistance);
  for (int i = 1; i <= 5; ++i) {
    engine::GameObject& lamp = scene.CreateObject("StartLight " + std::to_string(i), &lamps);
    lamp.SetTag("StartLight");
    // Subtracting 3 centres the row on the line: lamp 1 sits 2.4 m to the left, lamp 3 in the
    // middle and lamp 5 2.4 m to the right.
    lamp.transform().SetPosition(lights.position + lights.right * (kLampSpacing * static_cast<float>(i - 3)) +
                                 Vector3{0, t.definition.lightsHeight, 0});
    // The lamps look back along the track, towards cars coming up to them.
    lamp.transform().SetRotation(engine::Quaternion::LookRotation(-lights.forward));
    lamp.AddComponent<StartLightMarker>(i);
  }

  engine::GameObject& zones = scene.CreateObject("PenaltyZones", &root);
  for (const auto& z : t.definition.penaltyZones) {
    engine::GameObject& o = scene.CreateObject("PenaltyZone " + std::to_string(z.id), &zones);
    o.SetTag("PenaltyZone");
    // Boxes along the stretch, each in its own sample's frame, all in one trigger.
    const float dir = z.side == TrackSide::Left ? -1.0f : 1.0f;
    const Race::LinePoint mid = t.line.At((z.from + z.to) * 0.5f);
    // The offset is measured from the road's edge to the zone's near side. With a half width of 6,
    // an offset of 1 and a width of 4, the centre is 9 m out and the zone covers 7 to 11 m.
    const float midLateral = dir * (mid.halfWidth + z.offset + z.width * 0.5f);
    o.transform().SetPosition(t.RoadPoint((z.from + z.to) * 0.5f, midLateral));
    std::vector<engine::OrientedBox> boxes;
    const float step = 4.0f;
    for (float s = z.from; s < z.to; s += step) {
      // For a stretch from 100 to 109 the boxes are centred at 102, 106 and 109, the last one held
      // back by the min. A stretch whose end is not beyond its start gets no boxes.
      const float at = std::min(s + step * 0.5f, z.to);
      const Race::LinePoint p = t.line.At(at);
      const float lateral = dir * (p.halfWidth + z.offset + z.width * 0.5f);
      engine::OrientedBox box;
      box.center = o.transform().InverseTransformPoint(t.RoadPoint(at, lateral) + Vector3{0, kTriggerHeight * 0.5f, 0});
      // The extra 0.5 m at each end makes neighbouring boxes overlap, which closes the gaps that
      // would open between them on a bend. It also means the last box can reach up to 2.5 m past
      // z.to.
      box.halfExtents = {z.width * 0.5f, kTriggerHeight * 0.5f, step * 0.5f + 0.5f};
      // The zone object is moved but never turned, so the line's world rotation also serves as the
      // box's local one. Rotating the object would mean converting this as well as the centre.
      box.rotation = engine::Quaternion::LookRotation(p.forward);
      boxes.push_back(box);
    }
    engine::ColliderSettings trigger;
    trigger.isTrigger = true;
    o.AddComponent<engine::Collider>(engine::ColliderShape::Boxes(std::move(boxes)), trigger);
    o.AddComponent<PenaltyZoneMarker>(z.id, z.from, z.to);
  }

  // The boards stand on the run-off (half of it where it is narrow), upright beside the
  // road's edge, and show their numbers to the cars coming at them.
  engine::GameObject& boards = scene.CreateObject("BrakingBoards", &root);
  for (const BrakingBoard& b : t.brakingBoards) {
    const Race::LinePoint p = t.line.At(b.distance);
    // The index picks the side in the sample's runOff pair, 0 for left and 1 for right, and the
    // sign below must agree with it.
    const int side = b.side == TrackSide::Left ? 0 : 1;
    const float out = side == 0 ? -1.0f : 1.0f;
    // A run-off of 10 m gives the full 4 m gap; one of 5 m gives 2.5 m, so the board stays on the
    // run-off.
    const float gap = std::min(kBoardGap, t.SampleAt(b.distance).runOff[side] * 0.5f);
    engine::GameObject& o = scene.CreateObject("BrakingBoard " + std::to_string(b.metres), &boards);
    o.SetTag(kBrakingBoardTag);
    o.transform().SetPosition(t.RoadPoint(b.distance, out * p.halfWidth) + p.right * (out * gap));
    o.transform().SetRotation(engine::Quaternion::LookRotation(-p.forward));
    o.AddComponent<BrakingBoardMarker>(b.metres);
  }

  // The car has no parent, so changes to the "Track" object's transform do not carry over to it.
  engine::GameObject& car = scene.CreateObject("Redirar");
  car.SetTag("Car");
  const Race::LinePoint grid = t.line.At(t.definition.gridDistance);
  car.transform().SetPosition(t.RoadPoint(t.definition.gridDistance, 0) + Vector3{0, kCarRideHeight, 0});
  car.transform().SetRotation(engine::Quaternion::LookRotation(grid.forward));
  Kestrix::Car::AssembleCar(car);
}

std::vector<std::shared_ptr<const Track>> RegisterTrackScenes(engine::Engine& engine,
                                                              const std::filesystem::path& folder,
                                                              const std::string& only) {
  std::vector<std::shared_ptr<const Track>> tracks;
  for (const auto& file : TrackFiles(folder)) {
    // The try sits inside the loop so that one bad file is logged and the remaining tracks still
    // get registered.
    try {
      TrackDefinition definition = ReadTrackFile(file);
      // An empty filter admits every track; otherwise it must equal the track's name or its scene
      // exactly. The test comes before BuildTrack because the definition is moved from there.
      if (!only.empty() && definition.name != only && definition.scene != only) continue;
      auto track = BuildTrack(std::move(definition));
      // The callback holds its own shared pointer, so the track lives as long as the registration
      // even if the caller drops the returned list. The copy is made here, before the pointer is
      // moved into the list.
      engine.RegisterScene(track->SceneName(), [track](engine::Scene& scene) { BuildTrackScene(scene, track); });
      tracks.push_back(std::move(track));
    } catch (const std::exception& e) {
      spdlog::error("Track left out: {}", e.what());
    }
  }
  return tracks;
}

// Only reads the definitions, without building tracks or needing an engine. Names follow the order
// of TrackFiles, and a file that cannot be read is simply absent.
std::vector<std::string> TrackNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& file : TrackFiles(folder)) {
    try {
      names.push_back(ReadTrackFile(file).name);
    } catch (const std::exception&) {
      // RegisterTrackScenes says what is wrong with it.
    }
  }
  return names;
}

}  // namespace Redirar
