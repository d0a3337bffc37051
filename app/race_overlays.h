#pragma once
// What is drawn over the race picture before the HUD: the minimap inset, the track seen
// from the minimap camera (the car in the middle, its heading up, the shadow cars where
// they are), and the spectators' camera flashes, bright stars where the lit flash objects
// stand, unless a wall or bank of ground is between them and the lens.
#include "app/render_math.h"
#include "engine/math.h"

struct ImDrawList;

namespace engine {
class Engine;
}

namespace app {

// `size` in pixels; the list's coordinates are pixels times `pointsPerPixel`.
void DrawMinimap(engine::Engine& engine, engine::Vector2 size, ImDrawList& list, float pointsPerPixel);
void DrawCameraFlashes(engine::Engine& engine, const Matrix4& viewProjection, engine::Vector2 size, ImDrawList& list,
                       float pointsPerPixel);

}  // namespace app
