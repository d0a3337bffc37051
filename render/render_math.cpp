/*
 * Builds the projection and view matrices, carries world points through their product to pixels,
 * and moves overlapping labels apart.
 */
#include "render/render_math.h"

#include <algorithm>
#include <cmath>

namespace render {

Matrix4 Perspective(float fovY, float aspect, float nearPlane, float farPlane) {
  const float f = 1.0f / std::tan(fovY * engine::kDeg2Rad / 2);
  Matrix4 p;
  p.m.fill(0);
  p.at(0, 0) = f / aspect;
  p.at(1, 1) = f;
  p.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
  p.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
  // Makes clip w the distance ahead of the camera, which ProjectToScreen tests and divides by.
  p.at(3, 2) = -1;
  return p;
}

Matrix4 ViewMatrix(engine::Vector3 position, engine::Quaternion rotation) {
  const engine::Vector3 right = rotation * engine::Vector3::Right();
  const engine::Vector3 up = rotation * engine::Vector3::Up();
  const engine::Vector3 forward = rotation * engine::Vector3::Forward();
  // Only the top three rows are written below, so the last one relies on Matrix4 starting as the
  // identity.
  Matrix4 v;
  const engine::Vector3 rows[3] = {right, up, -forward};
  for (int r = 0; r < 3; ++r) {
    v.at(r, 0) = rows[r].x;
    v.at(r, 1) = rows[r].y;
    v.at(r, 2) = rows[r].z;
    // Moves the camera's own position to the origin, measured along its turned axes.
    v.at(r, 3) = -rows[r].Dot(position);
  }
  return v;
}

std::optional<engine::Vector2> ProjectToScreen(const Matrix4& viewProjection, engine::Vector3 world,
                                               engine::Vector2 size) {
  const auto clip = viewProjection.Apply(world);
  // Dividing by a w near zero would blow up, and a negative one would mirror points from behind
  // onto the screen.
  if (clip[3] <= 0.01f) return std::nullopt;
  const float x = clip[0] / clip[3], y = clip[1] / clip[3];
  return engine::Vector2{(x * 0.5f + 0.5f) * size.x, (0.5f - y * 0.5f) * size.y};
}

void StackLabels(std::vector<LabelBox>& labels, float gap) {
  // Reorders the caller's vector, lowest label first; equal heights keep their order.
  std::stable_sort(labels.begin(), labels.end(), [](const LabelBox& a, const LabelBox& b) { return a.y > b.y; });
  auto overlap = [](const LabelBox& a, const LabelBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  for (std::size_t i = 1; i < labels.size(); ++i) {
    // Each move lifts it above one placed label, so this ends within i moves.
    for (std::size_t moves = 0; moves <= i; ++moves) {
      bool moved = false;
      for (std::size_t k = 0; k < i; ++k)
        if (overlap(labels[i], labels[k])) {
          // With a gap of 2, a label 20 high that overlaps one at y 305 goes to 283. That may land
          // it on a label already checked in this pass, hence the repeat.
          labels[i].y = labels[k].y - labels[i].height - gap;
          moved = true;
        }
      if (!moved) break;
    }
  }
}

}  // namespace render
