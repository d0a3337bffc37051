#pragma once
// Paints the country flags from their authored description (Flags/flags.json), the way
// the customization textures are made: every flag is a few shapes painted in order over
// each other, so a flag is changed by editing numbers, never pixels.
//
// Places are fractions of the flag, x from the hoist (0) to the fly (1), y from the top
// (0) to the bottom (1); radii and widths are fractions of its height, so a disc stays
// round on a 3:2 flag. The shapes:
//   {"stripes": "horizontal" | "vertical", "colors": [...], "weights": [...]} the whole flag
//   {"rect": [x, y, w, h], "color": c}
//   {"polygon": [[x, y], ...], "color": c}
//   {"disc": [x, y, r], "color": c}
//   {"star": [x, y, r], "points": n, "color": c}      inner radius 0.4 r
//   {"cross": [x, y], "width": w, "color": c}         a bar each way through (x, y)
//   {"saltire": w, "color": c}                        both diagonals
// Colours are "#rrggbb", or "#rrggbbaa" with a cover; where no shape paints the flag is
// clear. Edges are smoothed by 4 x 4 samples a pixel.
#include <string>
#include <vector>

#include "api/texture.h"

namespace tools {

struct PaintedFlag {
  std::string path;  // resource path, "Flags/cz"
  Redirar::Texture picture;
};

// Throws std::runtime_error naming the flag and the fault in the description.
std::vector<PaintedFlag> PaintFlags(const std::string& descriptionJson);

}  // namespace tools
