#pragma once
// Meshes on the GPU for the scene renderer: a vertex array with its buffers, and the
// game's models (content/models/) uploaded node by node, one mesh per part.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/gl.h"
#include "render/render_math.h"
#include "engine/model.h"

namespace render {

// Positions, normals and indices, with colours per corner (baked scenery) or texture
// coordinates (model parts that skins paint) where given.
struct Mesh {
  GLuint vao = 0, positions = 0, normals = 0, indices = 0, colors = 0, uvs = 0;
  GLsizei count = 0;
  void Upload(const std::vector<engine::Vector3>& p, const std::vector<engine::Vector3>& n,
              const std::vector<std::uint32_t>& i, const std::vector<engine::Color>* c = nullptr,
              const std::vector<engine::Vector2>* uv = nullptr);
  void Release();
};

// A cube from -1 to 1 with a normal per face; boxes are this scaled by their half extents.
void UploadCube(Mesh& mesh);
// Flat ground from -1 to 1 in x and z at y = 0, facing up: a grid whose squares are
// smallest in the middle, where the camera stands, so light and fog worked out at its
// corners stay true near by.
void UploadGround(Mesh& mesh);

struct GpuPart {
  Mesh mesh;
  const engine::ModelMaterial* material = nullptr;  // nullptr: plain white
  const engine::ModelPrimitive* primitive = nullptr;
};

struct GpuNode {
  const engine::ModelNode* node = nullptr;
  Matrix4 local;  // the node's own placement in the model
  std::vector<GpuPart> parts;
};

// One model on the GPU, in the colours and skins its materials name. Its nodes point
// into its model: it stays where it was loaded.
struct GpuModel {
  engine::Model model;
  std::vector<GpuNode> nodes;

  GpuModel() = default;
  GpuModel(const GpuModel&) = delete;
  GpuModel& operator=(const GpuModel&) = delete;

  // Reads the model from the content directory and uploads it; throws engine::ModelError.
  void Load(const std::string& path);
  // A node the renderer moves or paints; a file without it is refused as broken.
  const GpuNode& Node(std::string_view name) const;
  void Release();
};

// The nodes of the car and steering wheel models that the renderer moves, found once.
struct CarParts {
  const GpuNode *body = nullptr, *cockpit = nullptr, *dashboard = nullptr, *detail = nullptr, *suspension = nullptr,
                *helmet = nullptr, *arm = nullptr;
  const GpuNode* wheels[4] = {};  // front left, front right, rear left, rear right
  const GpuNode* shoulders[2] = {};
  const GpuNode *wheel = nullptr, *grips[2] = {}, *gloves[2] = {}, *shiftLights[5] = {};

  // Throws engine::ModelError when a model lacks one of them.
  void Find(const GpuModel& car, const GpuModel& steeringWheel);
};

}  // namespace render
