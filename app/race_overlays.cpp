#include "app/race_overlays.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/gantry.h"
#include "render/interpolated_pose.h"
#include "app/lens_guard.h"
#include "car/camera_flash_manager.h"
#include "car/car_cameras.h"
#include "car/minimap_camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/scene.h"
#include "ghosts/shadow_car.h"
#include "scenes/race_interface_behaviour.h"
#include "track/track.h"
#include "scenes/track_markers.h"

namespace app {

using engine::Vector3;

namespace {

ImU32 Rgba(engine::Color c, float alpha) {
  return IM_COL32(static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255),
                  static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255));
}

// The minimap is part of the race's HUD: it goes with it (paused, at the end).
bool RaceHudShown(engine::Engine& engine) {
  const auto* camera = engine.FindComponent<Race::CarCameras>();
  return camera && camera->Enabled() && engine.FindComponent<Race::RaceInterfaceBehaviour>();
}

}  // namespace

void DrawMinimap(engine::Engine& engine, engine::Vector2 size, ImDrawList& list, float pointsPerPixel) {
  const auto* minimap = engine.FindComponent<Race::MinimapCamera>();
  const auto* panel = minimap ? minimap->gameObject().GetComponent<Race::MiniMapBehaviour>() : nullptr;
  const auto* layout = engine.FindComponent<Redirar::TrackLayout>();
  if (!minimap || !panel || !layout || !layout->track || !minimap->target || !RaceHudShown(engine)) return;
  // The panel is authored for a 720-point-high screen, like the HUD, and scales with it.
  Race::MinimapRect r = Race::MiniMapBehaviour::Fit(panel->rect, size.x);
  const float hud = size.y * pointsPerPixel / 720;
  r = {r.x * hud, r.y * hud, r.width * hud, r.height * hud};
  // The authored x counts from the right edge, so the panel keeps to the right whatever the width.
  const float width = size.x * pointsPerPixel;
  const ImVec2 from(width + r.x, r.y), to(width + r.x + r.width, r.y + r.height);
  // The car sits low in the panel, so most of it is the road to come, as far as the
  // camera reaches ahead at the car's speed.
  constexpr float kCarFromBottom = 0.22f;
  const ImVec2 car((from.x + to.x) / 2, to.y - r.height * kCarFromBottom);
  const float scale = r.height * (1 - kCarFromBottom) / std::max(1.0f, minimap->ahead);
  const engine::Transform& eye = minimap->transform();
  const engine::Quaternion inverse = eye.Rotation().Inverse();
  auto map = [&](Vector3 world) {
    const Vector3 local = inverse * (world - eye.Position());
    return ImVec2(car.x + local.x * scale, car.y - local.y * scale);
  };

  list.AddRectFilled(from, to, IM_COL32(12, 18, 26, 170), 10);
  list.PushClipRect(from, to, true);
  const auto& points = layout->track->line.Points();
  std::vector<ImVec2> road;
  road.reserve(points.size() + 1);
  for (const auto& p : points) road.push_back(map(p.position));
  const bool closed = points.size() > 2 && Vector3::Distance(points.front().position, points.back().position) < 30;
  if (closed) road.push_back(road.front());
  const float roadWidth = std::max(3.0f, (points.empty() ? 5.0f : points.front().halfWidth * 2) * scale);
  list.AddPolyline(road.data(), static_cast<int>(road.size()), IM_COL32(20, 24, 30, 230), 0, roadWidth + 3);
  list.AddPolyline(road.data(), static_cast<int>(road.size()), IM_COL32(190, 196, 205, 235), 0, roadWidth);
  // The start and finish, a white bar across the road.
  for (engine::GameObject* gate : engine.ActiveScene().FindAllWithTag("Checkpoint")) {
    const auto* marker = gate->GetComponent<Redirar::CheckpointMarker>();
    if (!marker || !marker->finish) continue;
    const engine::Transform& t = gate->transform();
    list.AddLine(map(t.Position() - t.Right() * 7), map(t.Position() + t.Right() * 7), IM_COL32(255, 255, 255, 255), 3);
  }
  for (const ShadowCar* s : engine.ActiveScene().FindComponents<ShadowCar>())
    if (s->Enabled()) list.AddCircleFilled(map(s->transform().Position()), 4 * hud, Rgba(s->color, 0.95f));
  // The player's car: an arrow pointing the way it drives (up, as the map turns with it).
  const Vector3 at = render::DrawnPosition(*minimap->target);
  const Vector3 ahead = render::DrawnRotation(*minimap->target) * Vector3::Forward();
  const Vector3 side{ahead.z, 0, -ahead.x};
  const float arrow = 8 / scale * hud;  // metres for 8 points
  const ImVec2 tip = map(at + ahead * arrow * 1.7f), left = map(at - ahead * arrow - side * arrow),
               right = map(at - ahead * arrow + side * arrow);
  list.AddTriangleFilled(tip, right, left, IM_COL32(255, 214, 40, 255));
  list.AddTriangle(tip, right, left, IM_COL32(20, 20, 20, 255), 1.5f);
  list.PopClipRect();
  list.AddRect(from, to, IM_COL32(255, 255, 255, 60), 10, 0, 1.5f);
}

std::vector<FlashInSight> FlashesInSight(engine::Engine& engine, const render::Matrix4& viewProjection,
                                         engine::Vector2 size) {
  std::vector<FlashInSight> seen;
  const auto* camera = engine.FindComponent<Race::CarCameras>();
  if (!camera) return seen;
  engine::Scene& scene = engine.ActiveScene();
  const Vector3 eye = camera->transform().Position();
  const auto* world = engine::PhysicsWorld::Of(scene);
  const std::vector<engine::OrientedBox> cars = OtherCarBoxes(scene, nullptr);
  for (const engine::GameObject* flash : scene.FindAllWithTag(Race::kCameraFlashTag)) {
    const Vector3 at = flash->transform().Position();
    const float distance = Vector3::Distance(at, eye);
    if (distance > 300 || distance < 1) continue;
    const auto p = render::ProjectToScreen(viewProjection, at, size);
    if (!p || p->x < 0 || p->y < 0 || p->x > size.x || p->y > size.y) continue;
    if (world && world->RayCastStatic(eye, at).collider) continue;
    // A car between the lens and the stand hides the flash; the car the lens sits in (the
    // cockpit views) does not hide them all.
    const bool behindACar = std::any_of(cars.begin(), cars.end(), [&](const engine::OrientedBox& box) {
      const auto enter = render::SegmentEntersBox(eye, at, box);
      return enter && *enter > 0;
    });
    if (!behindACar) seen.push_back({flash, *p, distance});
  }
  return seen;
}

void DrawCameraFlashes(engine::Engine& engine, const render::Matrix4& viewProjection, engine::Vector2 size,
                       ImDrawList& list, float pointsPerPixel) {
  for (const FlashInSight& flash : FlashesInSight(engine, viewProjection, size)) {
    const ImVec2 c(flash.screen.x * pointsPerPixel, flash.screen.y * pointsPerPixel);
    // A speck far off is still a flash: never smaller than a few pixels across.
    const float radius = std::clamp(420.0f / flash.distance, 3.5f, 18.0f) * size.y / 720 * pointsPerPixel;
    list.AddCircleFilled(c, radius * 2.2f, IM_COL32(200, 220, 255, 40), 24);
    list.AddCircleFilled(c, radius * 1.2f, IM_COL32(225, 235, 255, 110), 20);
    list.AddCircleFilled(c, radius * 0.55f, IM_COL32(255, 255, 255, 255), 16);
    list.AddLine(ImVec2(c.x - radius * 2.6f, c.y), ImVec2(c.x + radius * 2.6f, c.y), IM_COL32(255, 255, 255, 150), 1.5f);
    list.AddLine(ImVec2(c.x, c.y - radius * 1.6f), ImVec2(c.x, c.y + radius * 1.6f), IM_COL32(255, 255, 255, 110), 1.2f);
  }
}

}  // namespace app
