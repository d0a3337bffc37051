#pragma once
// What stands over and beside the track on screen: each checkpoint gate (a post at each
// end of its trigger and a banner across the top), each start lamp's housing and each
// braking board. The renderer draws these boxes and the follow camera keeps clear of
// them, so both read one description.
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/physics/collider.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace render {

// World boxes (centre, half extents, rotation) of one gate: two posts, then the banner.
// Empty for an object without a box trigger.
std::vector<engine::OrientedBox> GateBoxes(const engine::GameObject& gate);
// A start lamp's housing, behind the lamp's face.
engine::OrientedBox LampHousing(const engine::GameObject& lamp);
// Every gate, lamp housing and braking board of the scene, in one list.
std::vector<engine::OrientedBox> SceneryBoxes(const engine::Scene& scene);

// Where the segment from `from` to `to` first enters `box`, as a fraction of the way
// (0 when `from` is inside); nothing when it misses.
std::optional<float> SegmentEntersBox(engine::Vector3 from, engine::Vector3 to, const engine::OrientedBox& box);

}  // namespace render
