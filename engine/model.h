#pragma once
// The game's 3D models (the car, its steering wheel, the trackside scenery), read from
// glTF 2.0 files under content/models/ that `redirar-tool models` writes. A model is a
// flat list of named nodes, each with a transform and triangle meshes, and a list of
// named materials; the renderer finds the parts it moves or paints by those names.
//
// Only what our files use is read: buffers embedded in the file, float positions,
// normals and texture coordinates, unsigned indices, triangle lists, node translation,
// rotation and scale, a material's base and emissive colours and a few of its extras.
// A model file is outside input like any other: every index, offset and count is checked
// before a byte is read, and a file that breaks a rule throws ModelError naming it.
//
// glTF is right-handed with the model's left on +X; the game's +X is to the right. The
// reader mirrors x (and the winding of every triangle with it), as the tool does when it
// writes, so a file looks the same in any glTF viewer as it does in the game.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ModelMaterial {
  std::string name;
  Color color;
  // Glowing materials (lamps, shift lights, displays) are drawn in this colour unlit.
  std::optional<Color> emissive;
  // From the material's extras: a world-space chequer of this cell size in a second
  // colour (a grandstand's crowd, a board's print), 0 for none.
  float chequer = 0;
  Color chequerColor{0.95f, 0.95f, 0.95f, 1};
  // Which customization skin paints it: "body", "wheels", "helmet" or empty; with
  // skinColor the skin's own colour replaces the base colour, without it only the
  // skin's decal and add-on lie over the base colour.
  std::string skin;
  bool skinColor = false;
};

struct ModelPrimitive {
  std::vector<Vector3> positions, normals;
  std::vector<Vector2> uvs;  // one per position; zero where the file has none
  std::vector<std::uint32_t> indices;  // triangles, each below positions.size()
  int material = -1;                   // index into Model::materials, -1 for the default
};

struct ModelNode {
  std::string name;
  Vector3 translation;
  Quaternion rotation;
  Vector3 scale = Vector3::One();
  std::vector<ModelPrimitive> primitives;
};

struct Model {
  std::string source;  // the file, for messages
  std::vector<ModelMaterial> materials;
  std::vector<ModelNode> nodes;

  const ModelNode* Find(std::string_view name) const;
  // A node the caller cannot do without; throws ModelError when the file lacks it.
  const ModelNode& Node(std::string_view name) const;
  const ModelMaterial* MaterialOf(const ModelPrimitive& p) const;
};

// The largest model file read, far above what a car or a tree needs.
constexpr std::size_t kMaxModelFileBytes = 16u << 20;

// Reads a .gltf text; `source` names it in errors. Throws ModelError.
Model ParseModel(std::string_view text, const std::string& source);
// The model at a resource path ("models/car.gltf"). Throws ModelError when the file is
// missing or broken.
Model LoadModel(const std::string& resourcePath);

}  // namespace engine
