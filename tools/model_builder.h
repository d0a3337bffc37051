#pragma once
// Builds the game's models from their description (content/models/models.json): each
// node's boxes become triangle meshes with a normal per face and texture coordinates for
// the skins, one mesh part per material, written as glTF 2.0 text with the buffer
// embedded. The same description always gives the same bytes.
#include <string>
#include <vector>

namespace tools {

struct BuiltModel {
  std::string file;  // a resource path under the content directory ("models/car.gltf")
  std::string gltf;
};

// Throws CommandError naming the fault of a description it cannot build.
std::vector<BuiltModel> BuildModels(const std::string& description);

}  // namespace tools
