#pragma once
// The UI's pictures as OpenGL textures: an image's sprite is a resource path under
// content/ (a PNG), loaded once on first use and kept for the window's life. A path that
// does not resolve or does not decode is logged once and drawn as the plain rectangle.
#include <map>
#include <string>

namespace app {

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
};

}  // namespace app
