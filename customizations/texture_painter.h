#pragma once
// Paints the customization textures from their authored description
// (Customizations/textures.json), so every shipped picture can be remade and changed
// by editing numbers rather than pixels.
//
// A decal texture is a mask: its red, green and blue channels say how much of the
// first, second and third decal colour covers each texel (the rest shows the main
// colour); a "_R" decal draws only in red, "_RG" in red and green. An add-on texture
// is an overlay whose alpha says where it covers the paint.
//
// Texture space: u runs along the car from nose (0) to tail (1), v across it from left
// (0) to right (1); a wheel's or helmet's picture is wrapped round it the same way.
//
// The same description paints the trophy pictures and the house promotion's picture, as
// add-ons at the size they are shown (a texture's own width and height); any layer may be
// cut to a clip rectangle, and a circle's radius is in units of the picture's height.
#include <cstdint>
#include <string>
#include <vector>

#include "api/texture.h"

namespace Kestrix::Customizations {

struct PaintedTexture {
  std::string path;  // resource path, no extension
  Redirar::Texture texture;
};

// Throws std::runtime_error naming the fault in the description.
std::vector<PaintedTexture> PaintTextures(const std::string& descriptionJson);

// PNG bytes of a texture.
std::vector<std::uint8_t> EncodePng(const Redirar::Texture& texture);

}  // namespace Kestrix::Customizations
