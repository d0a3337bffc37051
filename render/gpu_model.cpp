/*
 * Puts models and generated shapes into OpenGL buffers, so a context must be current for the
 * uploads and releases. GpuModel::Load reads a model and uploads one Mesh for each primitive,
 * keeping the node's transform and material beside it. CarParts::Find then looks up the car's and
 * steering wheel's nodes by name and stores pointers into those models' node lists. It must
 * therefore run after both loads, and again after either model is reloaded; GpuModel::Release
 * leaves its pointers dangling.
 */
#include "render/gpu_model.h"

#include <cmath>

#include <algorithm>

namespace render {

using engine::Color;
using engine::Vector3;

void Mesh::Upload(const std::vector<Vector3>& p, const std::vector<Vector3>& n, const std::vector<std::uint32_t>& i,
                  const std::vector<Color>* c, const std::vector<engine::Vector2>* uv) {
  count = static_cast<GLsizei>(i.size());
  // Buffers are made on the first upload and refilled on later ones, so a mesh can be uploaded
  // again under the same names.
  if (!vao) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &positions);
    glGenBuffers(1, &normals);
    glGenBuffers(1, &indices);
  }
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, positions);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.size() * sizeof(Vector3)), p.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, normals);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n.size() * sizeof(Vector3)), n.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
  // The vertex array records this binding, which is why it is made while `vao` is bound; a draw
  // then needs only the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(i.size() * sizeof(std::uint32_t)), i.data(),
               GL_STATIC_DRAW);
  if (c) {
    if (!colors) glGenBuffers(1, &colors);
    glBindBuffer(GL_ARRAY_BUFFER, colors);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(c->size() * sizeof(Color)), c->data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Color), nullptr);
  }
  if (uv) {
    if (!uvs) glGenBuffers(1, &uvs);
    glBindBuffer(GL_ARRAY_BUFFER, uvs);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uv->size() * sizeof(engine::Vector2)), uv->data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(engine::Vector2), nullptr);
  }
  // Unbound so that an element buffer bound later for something else does not replace this mesh's
  // own.
  glBindVertexArray(0);
}

void Mesh::Release() {
  if (!vao) return;
  glDeleteBuffers(1, &positions);
  glDeleteBuffers(1, &normals);
  glDeleteBuffers(1, &indices);
  if (colors) glDeleteBuffers(1, &colors);
  if (uvs) glDeleteBuffers(1, &uvs);
  // Upload tests these two separately from `vao`, so they must return to zero or a later upload
  // would use deleted names. The other three are generated afresh whenever `vao` is zero.
  colors = uvs = 0;
  glDeleteVertexArrays(1, &vao);
  vao = 0;
}

void GpuModel::Load(const std::string& path) {
  model = engine::LoadModel(path);
  nodes.clear();
  nodes.reserve(model.nodes.size());
  for (const engine::ModelNode& n : model.nodes) {
    GpuNode& node = nodes.emplace_back();
    // Nodes and parts point into `model` rather than copying from it, so its node list must stay
    // unchanged while they are in use.
    node.node = &n;
    node.local = ModelMatrix(n.translation, n.rotation, n.scale);
    node.parts.resize(n.primitives.size());
    for (std::size_t i = 0; i < n.primitives.size(); ++i) {
      const engine::ModelPrimitive& p = n.primitives[i];
      node.parts[i].material = model.MaterialOf(p);
      node.parts[i].primitive = &p;
      node.parts[i].mesh.Upload(p.positions, p.normals, p.indices, nullptr, &p.uvs);
    }
  }
}

// The first node of that name wins. A missing one throws, so callers such as CarParts::Find need
// no null check.
const GpuNode& GpuModel::Node(std::string_view name) const {
  for (const GpuNode& n : nodes)
    if (n.node->name == name) return n;
  throw engine::ModelError("Invalid model " + model.source + ": it has no node \"" + std::string(name) + "\"");
}

void GpuModel::Release() {
  for (GpuNode& n : nodes)
    for (GpuPart& part : n.parts) part.mesh.Release();
  nodes.clear();
}

void CarParts::Find(const GpuModel& car, const GpuModel& steeringWheel) {
  body = &car.Node("Body");
  cockpit = &car.Node("Cockpit");
  dashboard = &car.Node("Dashboard");
  detail = &car.Node("BodyDetail");
  suspension = &car.Node("Suspension");
  helmet = &car.Node("Helmet");
  arm = &car.Node("Arm");
  // The front wheels come first because DrawCar steers indices 0 and 1 only.
  const char* names[4] = {"WheelFrontLeft", "WheelFrontRight", "WheelRearLeft", "WheelRearRight"};
  for (int i = 0; i < 4; ++i) wheels[i] = &car.Node(names[i]);
  shoulders[0] = &car.Node("ShoulderLeft");
  shoulders[1] = &car.Node("ShoulderRight");
  wheel = &steeringWheel.Node("Wheel");
  grips[0] = &steeringWheel.Node("GripLeft");
  grips[1] = &steeringWheel.Node("GripRight");
  gloves[0] = &steeringWheel.Node("GloveLeft");
  gloves[1] = &steeringWheel.Node("GloveRight");
  for (int i = 0; i < 5; ++i) shiftLights[i] = &steeringWheel.Node("ShiftLight" + std::to_string(i));
}

// The cube runs from -1 to 1 on each axis, so scaling it by a box's half extents gives that box.
// Each face has four corners of its own, 24 in all, because a shared corner could not carry three
// different flat normals.
void UploadCube(Mesh& mesh) {
  std::vector<Vector3> p, n;
  std::vector<std::uint32_t> idx;
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float sign : {-1.0f, 1.0f}) {
      const Vector3 normal = axes[a] * sign;
      const Vector3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      const auto base = static_cast<std::uint32_t>(p.size());
      for (auto [su, sv] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
        p.push_back(normal + u * su + v * sv);
        n.push_back(normal);
      }
      // Both faces of an axis use the same corner order, so seen from outside they wind opposite
      // ways, and showing both needs face culling off.
      for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
    }
  mesh.Upload(p, n, idx);
}

void UploadGround(Mesh& mesh) {
  constexpr int kSteps = 32;
  std::vector<Vector3> p, n;
  std::vector<std::uint32_t> idx;
  for (int row = 0; row <= kSteps; ++row)
    for (int column = 0; column <= kSteps; ++column) {
      // Squaring while keeping the sign packs the grid lines towards the middle: step 16 lands on
      // 0, step 24 on 0.25 instead of 0.5, and step 32 on 1.
      auto squeeze = [](int i) {
        const float t = 2.0f * static_cast<float>(i) / kSteps - 1;
        return t * std::abs(t);
      };
      p.push_back({squeeze(column), 0, squeeze(row)});
      n.push_back({0, 1, 0});
    }
  for (int row = 0; row < kSteps; ++row)
    for (int column = 0; column < kSteps; ++column) {
      // A row holds 33 vertices, one more than its squares: row 1, column 2 is vertex 35, and the
      // one beyond it in z is 68.
      const auto at = static_cast<std::uint32_t>(row * (kSteps + 1) + column);
      const std::uint32_t next = at + kSteps + 1;
      // Both triangles wind counter-clockwise seen from above, matching the upward normals.
      for (std::uint32_t k : {at, next, at + 1, at + 1, next, next + 1}) idx.push_back(k);
    }
  mesh.Upload(p, n, idx);
}

}  // namespace render
