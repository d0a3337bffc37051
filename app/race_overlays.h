#pragma once
// What is drawn over the race picture before the HUD: the minimap inset, the track seen
// from the minimap camera (the car low in the middle, its heading up and the road of the
// next seconds above it, the shadow cars where they are), and the spectators' camera flashes, bright stars where the lit flash objects
// stand, unless a wall, a bank of ground or a car is between them and the lens.
#include <vector>

#include "render/render_math.h"
#include "engine/math.h"

struct ImDrawList;

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace app {

// `size` in pixels; the list's coordinates are pixels times `pointsPerPixel`.
void DrawMinimap(engine::Engine& engine, engine::Vector2 size, ImDrawList& list, float pointsPerPixel);
// A lit flash the race camera sees, where on the screen (pixels) and how far off (m).
struct FlashInSight {
  const engine::GameObject* flash;
  engine::Vector2 screen;
  float distance;
};
std::vector<FlashInSight> FlashesInSight(engine::Engine& engine, const render::Matrix4& viewProjection,
                                         engine::Vector2 size);
void DrawCameraFlashes(engine::Engine& engine, const render::Matrix4& viewProjection, engine::Vector2 size,
                       ImDrawList& list, float pointsPerPixel);

}  // namespace app
