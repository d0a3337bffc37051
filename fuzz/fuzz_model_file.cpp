// The model reader on any text: a model whose every part can be drawn, or ModelError,
// never a crash. Model files are content, but a player can replace them on disk.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const engine::Model model = engine::ParseModel(text, "fuzz.gltf");
    for (const engine::ModelNode& node : model.nodes)
      for (const engine::ModelPrimitive& p : node.primitives) {
        if (p.normals.size() != p.positions.size() || p.uvs.size() != p.positions.size()) __builtin_trap();
        if (p.indices.size() % 3 != 0) __builtin_trap();
        for (std::uint32_t i : p.indices)
          if (i >= p.positions.size()) __builtin_trap();
        if (p.material >= static_cast<int>(model.materials.size())) __builtin_trap();
      }
  } catch (const engine::ModelError&) {
  }
  return 0;
}
