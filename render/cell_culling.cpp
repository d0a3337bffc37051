/*
 * Groups a mesh's triangles by ground square once, so that a frame can draw stretches of one index
 * buffer. SortIntoCells rewrites the index array and returns ranges that are offsets into the new
 * order, so the bound element buffer must hold the indices as it left them. DrawInView then tests
 * each range by ground distance and with InView, and expects the mesh's vertex array to be bound
 * already.
 */
#include "render/cell_culling.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "render/gl.h"

namespace render {

using engine::Vector3;

std::vector<std::vector<CellRange>> SortIntoCells(const std::vector<Vector3>& positions,
                                                 std::vector<std::uint32_t>& indices,
                                                 const std::vector<std::pair<std::uint32_t, std::uint32_t>>& groups,
                                                 float cell) {
  std::vector<std::vector<CellRange>> out;
  for (auto [first, count] : groups) {
    std::map<std::pair<int, int>, std::vector<std::uint32_t>> cells;
    // Only whole triangles move: of a group of 7 indices the first 6 are sorted and the seventh
    // stays in its place.
    for (std::uint32_t t = first; t + 3 <= first + count && t + 3 <= indices.size(); t += 3) {
      const Vector3 mid = (positions[indices[t]] + positions[indices[t + 1]] + positions[indices[t + 2]]) * (1.0f / 3);
      // A triangle goes whole to the square under its centroid, so a range's bounds may reach past
      // that square. Rounding down keeps the squares beside zero apart: with 100 m squares, x =
      // -30 falls in -1 and x = 30 in 0.
      auto& tris = cells[{static_cast<int>(std::floor(mid.x / cell)), static_cast<int>(std::floor(mid.z / cell))}];
      tris.insert(tris.end(), {indices[t], indices[t + 1], indices[t + 2]});
    }
    std::vector<CellRange> ranges;
    std::uint32_t at = first;
    for (const auto& [key, tris] : cells) {
      CellRange r;
      r.low = r.high = positions[tris.front()];
      for (std::uint32_t i : tris) {
        const Vector3 v = positions[i];
        r.low = {std::min(r.low.x, v.x), std::min(r.low.y, v.y), std::min(r.low.z, v.z)};
        r.high = {std::max(r.high.x, v.x), std::max(r.high.y, v.y), std::max(r.high.z, v.z)};
      }
      r.first = at;
      r.count = static_cast<std::uint32_t>(tris.size());
      std::copy(tris.begin(), tris.end(), indices.begin() + at);
      at += r.count;
      ranges.push_back(r);
    }
    // Pushed even when empty, so the result's entries match the groups by position.
    out.push_back(std::move(ranges));
  }
  return out;
}

bool InView(const Matrix4& viewProjection, Vector3 low, Vector3 high) {
  // The box is out when all its corners are beyond one side of the view.
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (int k = 0; k < 8; ++k) {
    const Vector3 c{(k & 1) ? high.x : low.x, (k & 2) ? high.y : low.y, (k & 4) ? high.z : low.z};
    float clip[4];
    for (int r = 0; r < 4; ++r)
      clip[r] = viewProjection.at(r, 0) * c.x + viewProjection.at(r, 1) * c.y + viewProjection.at(r, 2) * c.z +
                viewProjection.at(r, 3);
    // Comparing with w instead of dividing by it keeps the test valid for corners behind the eye,
    // where w is negative.
    outside[0] += clip[0] < -clip[3];
    outside[1] += clip[0] > clip[3];
    outside[2] += clip[1] < -clip[3];
    outside[3] += clip[1] > clip[3];
    outside[4] += clip[2] < -clip[3];
    outside[5] += clip[2] > clip[3];
  }
  for (int n : outside)
    if (n == 8) return false;
  return true;
}

void DrawInView(const std::vector<CellRange>& ranges, const Matrix4& viewProjection, Vector3 eye, float reach) {
  std::uint32_t first = 0, count = 0;
  auto flush = [&] {
    if (count > 0)
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
    count = 0;
  };
  for (const CellRange& r : ranges) {
    // Zero while the eye is between the two sides: for a square from 100 to 200, an eye at 250
    // gives 50.
    const float dx = std::max({r.low.x - eye.x, 0.0f, eye.x - r.high.x});
    const float dz = std::max({r.low.z - eye.z, 0.0f, eye.z - r.high.z});
    if (dx * dx + dz * dz > reach * reach || !InView(viewProjection, r.low, r.high)) {
      flush();
      continue;
    }
    // Ranges 0 to 300 and 300 to 450 become one draw of 450 indices; a culled range between two
    // others ends the run.
    if (count > 0 && first + count == r.first) {
      count += r.count;
      continue;
    }
    flush();
    first = r.first;
    count = r.count;
  }
  flush();
}

}  // namespace render
