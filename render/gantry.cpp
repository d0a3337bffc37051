/*
 * Builds world-space boxes for gates, start lamps and braking boards from their transforms at the
 * moment of the call, and clips a segment against one such box. SceneryBoxes finds the objects by
 * tag and joins their boxes into one list, whose entries can be handed to SegmentEntersBox one at
 * a time.
 */
#include "render/gantry.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "render/braking_board_drawing.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "scenes/track_markers.h"

namespace render {

using engine::OrientedBox;
using engine::Vector3;

std::vector<OrientedBox> GateBoxes(const engine::GameObject& gate) {
  const auto* collider = gate.GetComponent<engine::Collider>();
  if (!collider || collider->Shape().boxes.empty()) return {};
  const OrientedBox& b = collider->Shape().boxes.front();
  const engine::Transform& t = gate.transform();
  // The trigger's box may be offset and turned within the gate, so both rotations are combined
  // before a post or the banner is placed.
  const engine::Quaternion rotation = t.Rotation() * b.rotation;
  const Vector3 origin = t.Position() + t.Rotation() * b.center;
  auto place = [&](Vector3 local, Vector3 half) { return OrientedBox{origin + rotation * local, half, rotation}; };
  // Measured from the bottom of the trigger. With a half height of 2 the posts are 5.5 tall and
  // run from -2 to 3.5 about the box's centre, and the banner fills the top metre, from 2.5 to
  // 3.5.
  const float top = b.halfExtents.y * 2 + 1.5f;
  std::vector<OrientedBox> boxes;
  for (float side : {-1.0f, 1.0f})
    boxes.push_back(place({side * b.halfExtents.x, top / 2 - b.halfExtents.y, 0}, {0.25f, top / 2, 0.25f}));
  boxes.push_back(place({0, top - b.halfExtents.y - 0.5f, 0}, {b.halfExtents.x, 0.5f, 0.12f}));
  return boxes;
}

OrientedBox LampHousing(const engine::GameObject& lamp) {
  const engine::Transform& t = lamp.transform();
  // Set back by its own half depth, so the housing's front lies level with the lamp's origin.
  return {t.Position() + t.Rotation() * Vector3{0, 0, -0.15f}, {0.5f, 0.5f, 0.15f}, t.Rotation()};
}

std::vector<OrientedBox> SceneryBoxes(const engine::Scene& scene) {
  std::vector<OrientedBox> boxes;
  for (const engine::GameObject* gate : scene.FindAllWithTag("Checkpoint")) {
    const auto more = GateBoxes(*gate);
    boxes.insert(boxes.end(), more.begin(), more.end());
  }
  for (const engine::GameObject* lamp : scene.FindAllWithTag("StartLight")) boxes.push_back(LampHousing(*lamp));
  for (const engine::GameObject* board : scene.FindAllWithTag(Redirar::kBrakingBoardTag)) {
    const auto more = BrakingBoardBoxes(*board);
    boxes.insert(boxes.end(), more.begin(), more.end());
  }
  return boxes;
}

std::optional<float> SegmentEntersBox(Vector3 from, Vector3 to, const OrientedBox& box) {
  // In the box's own frame the box is axis aligned: clip the segment slab by slab.
  const engine::Quaternion inverse = box.rotation.Inverse();
  const Vector3 a = inverse * (from - box.center), b = inverse * (to - box.center);
  const Vector3 d = b - a;
  // Starting from 0 and 1 limits the hit to the segment itself and gives 0 when it begins inside.
  float enter = 0, leave = 1;
  const float start[3] = {a.x, a.y, a.z}, step[3] = {d.x, d.y, d.z},
              half[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
  for (int k = 0; k < 3; ++k) {
    // Running parallel to this pair of faces, the segment never crosses them: it misses if it
    // starts outside, and otherwise the other axes decide.
    if (std::abs(step[k]) < 1e-9f) {
      if (std::abs(start[k]) > half[k]) return std::nullopt;
      continue;
    }
    // From -3 to 1 on an axis with half extent 1, the step is 4, so it enters at 0.5 and leaves at
    // 1.
    float t0 = (-half[k] - start[k]) / step[k], t1 = (half[k] - start[k]) / step[k];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return std::nullopt;
  }
  return enter;
}

}  // namespace render
