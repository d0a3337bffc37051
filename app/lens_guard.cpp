/*
 * Finds a place for the race camera's lens from which the car stays in view. Keep() gathers the
 * scenery boxes and the nearby trackside ones, lowers the wanted place under what hangs overhead,
 * then shortens the way from the pivot to the nearest obstacle among boxes, other cars and static
 * colliders. The sorted trackside list and the present pull carry over from call to call, so a
 * guard belongs to one camera.
 */
#include "app/lens_guard.h"

#include <algorithm>
#include <cmath>

#include "app/end_race_camera.h"
#include "render/gantry.h"
#include "render/interpolated_pose.h"
#include "engine/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/scene.h"
#include "engine/vehicle/car_dynamics.h"
#include "options/option_values.h"
#include "progress/game_settings.h"
#include "track/track.h"
#include "track/trackside_scenery.h"
#include "scenes/track_markers.h"

namespace app {

using engine::OrientedBox;
using engine::Vector3;

OrientedBox CarBox(const engine::GameObject& car) {
  const auto* dynamics = car.GetComponent<Kestrix::Car::CarDynamics>();
  // A car without CarDynamics gets the default settings' size.
  const Kestrix::Car::CarSettings s = dynamics ? dynamics->Settings() : Kestrix::Car::CarSettings{};
  const engine::Quaternion rotation = render::DrawnRotation(car);
  // Out to the wheels' outer faces and the wings' tips.
  const Vector3 half{std::max(s.bodyHalfExtents.x * 1.1f, s.halfTrack + 0.2f), s.bodyHalfExtents.y + 0.35f,
                     s.bodyHalfExtents.z + 0.25f};
  // Raised by 0.1 along the car's own up axis: with 0.35 added to the half height, the box reaches
  // 0.45 above the body and 0.25 below it.
  return {render::DrawnPosition(car) + rotation * (s.bodyOffset + Vector3{0, 0.1f, 0}), half, rotation};
}

std::vector<OrientedBox> OtherCarBoxes(const engine::Scene& scene, const engine::GameObject* except) {
  std::vector<OrientedBox> boxes;
  for (const auto* car : scene.FindComponents<Kestrix::Car::CarDynamics>())
    if (&car->gameObject() != except) boxes.push_back(CarBox(car->gameObject()));
  for (const auto* shown : scene.FindComponents<render::DisplayCar>())
    if (&shown->gameObject() != except) boxes.push_back(CarBox(shown->gameObject()));
  return boxes;
}

void LensGuard::AddTrackside(const engine::Scene& scene, Vector3 pivot, float reach, std::vector<OrientedBox>& boxes) {
  const auto* layout = scene.FindComponent<Redirar::TrackLayout>();
  const std::shared_ptr<const Redirar::Track> track = layout ? layout->track : nullptr;
  // Holding the shared pointer keeps the old track alive, so a new one cannot have the same
  // address and pass for it.
  if (track != track_) {
    track_ = track;
    trackside_.clear();
    widest_ = 0;
    if (track)
      for (const Redirar::TracksideBox& part : Redirar::TracksideScenery(*track)) {
        trackside_.push_back({part.box, part.box.halfExtents.Magnitude(), part.detail});
        widest_ = std::max(widest_, trackside_.back().radius);
      }
    std::sort(trackside_.begin(), trackside_.end(),
              [](const Trackside& a, const Trackside& b) { return a.box.center.x < b.box.center.x; });
  }
  // What the renderer leaves out at a low details option is not in the way either.
  const bool detailed = GameSettings::GetInstance().Options().details >= LevelOfDetails::High;
  // The list is sorted by centres, so the search widens by the largest radius: with a reach of 10
  // and a widest of 6, centres within 16 in x are looked at.
  const float far = reach + widest_;
  auto from = std::lower_bound(trackside_.begin(), trackside_.end(), pivot.x - far,
                               [](const Trackside& t, float x) { return t.box.center.x < x; });
  for (auto it = from; it != trackside_.end() && it->box.center.x <= pivot.x + far; ++it) {
    if (it->detail && !detailed) continue;
    const float near = reach + it->radius;
    if ((it->box.center - pivot).SqrMagnitude() <= near * near) boxes.push_back(it->box);
  }
}

Vector3 LensGuard::Keep(const engine::Scene& scene, Vector3 pivot, Vector3 wanted, float dt,
                        const engine::GameObject* followed) {
  std::vector<OrientedBox> scenery = render::SceneryBoxes(scene);
  AddTrackside(scene, pivot, (wanted - pivot).Magnitude() + clearance + margin, scenery);
  Vector3 position = wanted;
  // Overhead: a banner or a lamp above the lens, or about to be, pushes it down.
  for (const OrientedBox& box : scenery) {
    const Vector3 local = box.rotation.Inverse() * (position - box.center);
    const Vector3& h = box.halfExtents;
    if (std::abs(local.x) > h.x + clearance || std::abs(local.z) > h.z + clearance) continue;
    // With a half height of 0.2 and the lens at local y -1, the gap is 0.8 and a clearance of 1.5
    // lowers it by 0.7. A negative gap, at or above the underside, is left to the step below.
    const float gap = -h.y - local.y;  // below the box's underside
    if (gap >= 0 && gap < clearance) position.y = std::max(pivot.y, position.y - (clearance - gap));
  }
  // In the way: the nearest thing between the pivot and the lens.
  const Vector3 way = position - pivot;
  const float length = way.Magnitude();
  float clear = 1;
  // A lens at the pivot has no way to shorten, and margin / length would divide by zero.
  if (length > 1e-3f) {
    std::vector<OrientedBox> boxes = scenery;
    const auto cars = OtherCarBoxes(scene, followed);
    boxes.insert(boxes.end(), cars.begin(), cars.end());
    for (OrientedBox box : boxes) {
      box.halfExtents += Vector3{margin, margin, margin};
      if (auto enter = render::SegmentEntersBox(pivot, position, box)) clear = std::min(clear, *enter);
    }
    if (const auto* world = engine::PhysicsWorld::Of(scene)) {
      const auto hit = world->RayCastStatic(pivot, position);
      // A hit at 0.6 of a 10 m way with a margin of 1 gives 0.5.
      if (hit.collider) clear = std::min(clear, hit.fraction - margin / length);
    }
  }
  clear = std::clamp(clear, 0.1f, 1.0f);
  // Inwards at once, outwards by 1.5 of the way per second: from 0.5 to 1 takes a third of a
  // second.
  pull_ = clear < pull_ ? clear : std::min(clear, pull_ + 1.5f * dt);
  return pivot + way * pull_;
}

}  // namespace app
