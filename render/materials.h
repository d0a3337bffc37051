#pragma once
// How the track's surface and barrier materials look in the window, by the material's
// name as the track builder gives it to the render mesh's submeshes and colliders.
#include <string>

#include "engine/math.h"

namespace render {

// The colour a surface or barrier material is drawn in.
engine::Color MaterialColor(const std::string& material);
// Which procedural texture a material gets (0: plain).
int SurfaceOf(const std::string& material);

}  // namespace render
