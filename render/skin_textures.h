#pragma once
// Customization textures on the GPU, by the picture they came from; the pictures live
// for the whole run, so each is uploaded once, with its mipmaps, and kept.
#include <map>

#include "render/gl.h"

namespace Redirar {
struct Texture;
}

namespace render {

class SkinTextures {
 public:
  // Binds the picture's texture to the active unit with the texture limit's mipmap
  // levels skipped (never all of them).
  void Bind(const Redirar::Texture& t);
  void Release();

 private:
  struct UploadedTexture {
    GLuint id = 0;
    int levels = 1;
  };
  std::map<const Redirar::Texture*, UploadedTexture> textures_;
};

}  // namespace render
