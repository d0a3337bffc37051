/*
 * Uploads a picture the first time it is bound and finds it by address afterwards. The base mipmap
 * level is set on every bind, so a changed texture limit takes effect without a new upload.
 */
#include "render/skin_textures.h"

#include <algorithm>

#include "api/texture.h"
#include "options/engine_options.h"

namespace render {

void SkinTextures::Bind(const Redirar::Texture& t) {
  auto [it, added] = textures_.try_emplace(&t);
  UploadedTexture& u = it->second;
  if (added) {
    glGenTextures(1, &u.id);
    glBindTexture(GL_TEXTURE_2D, u.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Counts the chain down to 1 x 1: 1024 x 512 halves ten times, giving 11 levels and a highest
    // base level of 10.
    for (int size = std::max(t.width, t.height); size > 1; size /= 2) ++u.levels;
  }
  glBindTexture(GL_TEXTURE_2D, u.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL,
                  std::clamp(EngineOptions::Current().textureLimit, 0, u.levels - 1));
}

void SkinTextures::Release() {
  for (auto& [picture, texture] : textures_) glDeleteTextures(1, &texture.id);
  textures_.clear();
}

}  // namespace render
