#pragma once
// The UI's pictures as OpenGL textures: an image's sprite is a resource path under
// content/ (a PNG), loaded once on first use and kept for the window's life. A path that
// does not resolve or does not decode is logged once and drawn as the plain rectangle.
// A picture made at run time (runtime_pictures.h) is uploaded again when it changes.
#include <cstdint>
#include <map>
#include <string>

namespace render {

class SpriteTextures {
 public:
  SpriteTextures() = default;
  ~SpriteTextures();
  SpriteTextures(const SpriteTextures&) = delete;
  SpriteTextures& operator=(const SpriteTextures&) = delete;

  // The texture name (0 for none) of the sprite; needs the window's GL context.
  unsigned Get(const std::string& sprite);

 private:
  std::map<std::string, unsigned> textures_;
  struct Runtime {
    unsigned texture = 0;
    std::uint64_t version = 0;
  };
  std::map<std::string, Runtime> runtime_;
};

}  // namespace render
