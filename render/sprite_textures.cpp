/*
 * Turns a sprite name into a GL texture, asking the run-time pictures first and the resource files
 * second, with a cache for each. File textures are kept by name alone, while run-time ones also
 * remember the version they were uploaded from. The destructor deletes both sets, so the GL
 * context must still be current then.
 */
#include "render/sprite_textures.h"

#include <spdlog/spdlog.h>
#include <stb_image.h>

#include "render/gl.h"
#include "engine/resources.h"
#include "engine/ui/runtime_pictures.h"

namespace render {

SpriteTextures::~SpriteTextures() {
  for (const auto& [path, texture] : textures_)
    if (texture) glDeleteTextures(1, &texture);
  for (const auto& [path, held] : runtime_)
    if (held.texture) glDeleteTextures(1, &held.texture);
}

namespace {

unsigned Upload(int w, int h, const unsigned char* pixels) {
  unsigned texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Only level 0 is uploaded; GL's default minifying filter expects mipmaps and would leave the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return texture;
}

}  // namespace

unsigned SpriteTextures::Get(const std::string& sprite) {
  // A picture made at run time may be replaced under its name: upload the new version.
  if (const engine::RuntimePicture* picture = engine::FindRuntimePicture(sprite)) {
    Runtime& held = runtime_[sprite];
    if (held.version != picture->version) {
      if (held.texture) glDeleteTextures(1, &held.texture);
      held = {Upload(picture->width, picture->height, picture->rgba.data()), picture->version};
    }
    return held.texture;
  }
  if (const auto it = textures_.find(sprite); it != textures_.end()) return it->second;
  unsigned texture = 0;
  const auto bytes = engine::LoadResourceBytes(sprite);
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb_image expand its output to RGBA, the layout Upload reads, whatever
  // `channels` reports.
  unsigned char* pixels =
      bytes ? stbi_load_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h, &channels, 4) : nullptr;
  if (!pixels) {
    spdlog::warn("Picture \"{}\" {}; drawn as a plain shape", sprite, bytes ? "is not an image" : "is missing");
  } else {
    texture = Upload(w, h, pixels);
    stbi_image_free(pixels);
  }
  // A failure is stored as 0 too, so a bad path is neither read nor logged again.
  textures_[sprite] = texture;
  return texture;
}

}  // namespace render
