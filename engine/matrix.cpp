/*
 * Multiplies column-major matrices, carries points through them and builds a model's placement; in
 * a product the right-hand factor acts on a point first.
 */
#include "engine/matrix.h"

namespace engine {

Matrix4 Matrix4::operator*(const Matrix4& o) const {
  Matrix4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
      r.at(row, col) = s;
    }
  return r;
}

std::array<float, 4> Matrix4::Apply(Vector3 p) const {
  std::array<float, 4> r{};
  for (int row = 0; row < 4; ++row)
    r[static_cast<std::size_t>(row)] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
  return r;
}

Matrix4 ModelMatrix(Vector3 position, Quaternion rotation, Vector3 scale) {
  // Each axis is scaled before it is turned, and position goes straight into column 3, so it is
  // neither scaled nor rotated. With no rotation, scale (2, 1, 1) puts 2 at (0, 0).
  const Vector3 axes[3] = {rotation * Vector3{scale.x, 0, 0}, rotation * Vector3{0, scale.y, 0},
                           rotation * Vector3{0, 0, scale.z}};
  Matrix4 m;
  for (int c = 0; c < 3; ++c) {
    m.at(0, c) = axes[c].x;
    m.at(1, c) = axes[c].y;
    m.at(2, c) = axes[c].z;
  }
  m.at(0, 3) = position.x;
  m.at(1, 3) = position.y;
  m.at(2, 3) = position.z;
  return m;
}

}  // namespace engine
