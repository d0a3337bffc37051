#pragma once
// A downloaded picture, decoded to 8-bit RGBA rows, top row first.
#include <cstdint>
#include <span>
#include <vector>

namespace Redirar {

struct Texture {
  // Pictures larger than this are refused: a few bytes of PNG can claim gigabytes.
  static constexpr int kMaxSide = 4096;

  int width = 4;
  int height = 4;
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(4 * 4 * 4, 0);

  // Decodes PNG, JPEG, BMP, GIF or TGA bytes; the texture takes the picture's size.
  // Returns false and leaves the texture as it was when the bytes are not a picture.
  bool LoadImage(std::span<const std::uint8_t> bytes);
};

}  // namespace Redirar
