#pragma once
// Pictures the game makes or downloads while it runs (a promotion's background), for
// images to show like shipped sprites: an image whose sprite is "runtime:" + name draws
// the picture put under that name. Putting a picture again under the same name bumps
// its version, so a renderer that keeps it on the GPU knows to upload it anew.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

inline constexpr const char* kRuntimePicturePrefix = "runtime:";

struct RuntimePicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
  std::uint64_t version = 0;
};

// The sprite path that names the picture.
std::string RuntimePictureSprite(const std::string& name);
// Ignores a picture whose size does not match its pixels.
void PutRuntimePicture(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba);
void RemoveRuntimePicture(const std::string& name);
// The picture a sprite path names, or nullptr when it names none.
const RuntimePicture* FindRuntimePicture(const std::string& sprite);

}  // namespace engine
