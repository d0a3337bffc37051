#pragma once
// Culling by squares of ground: a mesh's triangles are sorted square by square, and a
// frame draws only the squares in sight and within reach.
#include <cstdint>
#include <utility>
#include <vector>

#include "render/render_math.h"

namespace render {

// The side of the squares of ground the circuit and its scenery are drawn by: a frame
// draws the squares in sight, so a software rasteriser shades the vertices in front of
// the camera only.
inline constexpr float kCell = 100;

// A run of a mesh's indices whose triangles stand on one square of ground, with their
// bounds: a frame draws only the squares the camera can see.
struct CellRange {
  engine::Vector3 low, high;
  std::uint32_t first = 0, count = 0;  // in indices
};

// Sorts each group's triangles (a group: `count` indices from `first`) square by square
// of `cell` metres, in place, and returns each group's runs in index order.
std::vector<std::vector<CellRange>> SortIntoCells(const std::vector<engine::Vector3>& positions,
                                                 std::vector<std::uint32_t>& indices,
                                                 const std::vector<std::pair<std::uint32_t, std::uint32_t>>& groups,
                                                 float cell);

// Whether any of the box from `low` to `high` can be in the picture `viewProjection` takes.
bool InView(const Matrix4& viewProjection, engine::Vector3 low, engine::Vector3 high);

// Draws the runs of `ranges` the camera can see and that lie within `reach` of `eye`,
// joining neighbouring runs into one draw.
void DrawInView(const std::vector<CellRange>& ranges, const Matrix4& viewProjection, engine::Vector3 eye, float reach);

}  // namespace render
