#pragma once
// The camera's matrices and what lands where on screen. The game's world is Y up with +Z
// forward and +X right; the view matrix maps that onto OpenGL's camera space (looking
// down -Z) without mirroring anything.
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/matrix.h"

class ShadowCar;

namespace render {

using engine::Matrix4;
using engine::ModelMatrix;

// Vertical field of view in degrees.
Matrix4 Perspective(float fovY, float aspect, float nearPlane, float farPlane);
// From a camera standing at `position` turned by `rotation`.
Matrix4 ViewMatrix(engine::Vector3 position, engine::Quaternion rotation);

// Where a world point lands on a screen of `size` pixels (origin top left, as ImGui
// draws); nullopt behind the camera.
std::optional<engine::Vector2> ProjectToScreen(const Matrix4& viewProjection, engine::Vector3 world, engine::Vector2 size);

// A shadow's label on screen: top left corner and size in pixels (origin top left).
struct LabelBox {
  float x = 0, y = 0, width = 0, height = 0;
  const ShadowCar* shadow = nullptr;
};
// Labels of cars side by side would print over each other: the lowest on screen keeps
// its place and each one above moves up until it overlaps none placed before it.
void StackLabels(std::vector<LabelBox>& labels, float gap = 2);

}  // namespace render
