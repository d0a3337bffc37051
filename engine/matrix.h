#pragma once
// Column-major 4x4 matrices as OpenGL takes them, for placing models in the world: the
// renderer draws through them and the trackside scenery is placed with them, so what
// is drawn and what the cameras avoid come from one placement.
#include <array>

#include "engine/math.h"

namespace engine {

struct Matrix4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
  float at(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
  Matrix4 operator*(const Matrix4& o) const;
  // x, y, z and w of the product with (p, 1).
  std::array<float, 4> Apply(Vector3 p) const;
  const float* data() const { return m.data(); }
};

Matrix4 ModelMatrix(Vector3 position, Quaternion rotation, Vector3 scale);

}  // namespace engine
