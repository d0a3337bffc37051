/*
 * Keeps pictures in one process-wide map under their bare names; lookups take the prefixed sprite
 * path instead and strip it.
 */
#include "engine/ui/runtime_pictures.h"

#include <map>

namespace engine {

namespace {
// The main thread's alone, as everything drawn.
std::map<std::string, RuntimePicture>& Pictures() {
  static std::map<std::string, RuntimePicture> pictures;
  return pictures;
}
std::uint64_t versions = 0;
}  // namespace

std::string RuntimePictureSprite(const std::string& name) { return kRuntimePicturePrefix + name; }

void PutRuntimePicture(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba) {
  // Widened before multiplying, so large sizes do not overflow int: 2 by 3 needs 24 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return;
  // One counter serves every name, so a picture removed and put again still gets a higher version.
  Pictures()[name] = {width, height, std::move(rgba), ++versions};
}

void RemoveRuntimePicture(const std::string& name) { Pictures().erase(name); }

const RuntimePicture* FindRuntimePicture(const std::string& sprite) {
  const std::string prefix = kRuntimePicturePrefix;
  if (sprite.rfind(prefix, 0) != 0) return nullptr;
  const auto it = Pictures().find(sprite.substr(prefix.size()));
  return it == Pictures().end() ? nullptr : &it->second;
}

}  // namespace engine
