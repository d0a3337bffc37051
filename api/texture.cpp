/*
 * Decodes a downloaded picture into RGBA rows, reading its header first so that an oversized one
 * is refused before its pixels are allocated.
 */
#include "api/texture.h"

#include <climits>

#include <stb/stb_image.h>

namespace Redirar {

bool Texture::LoadImage(std::span<const std::uint8_t> bytes) {
  // stb takes the length as an int, which the cast below could not hold beyond INT_MAX.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return false;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
  // The final 4 forces RGBA output; channels still reports the file's own count.
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!pixels) return false;
  width = w;
  height = h;
  rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace Redirar
