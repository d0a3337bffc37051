/*
 * Computes a graphic's drawn colour afresh on each call, so tint and group changes need no
 * refresh, and looks up an image's material floats.
 */
#include "engine/ui/graphic.h"

#include "engine/game_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

Color Graphic::DisplayedColor() const {
  return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a * GroupAlpha(gameObject())};
}

float Image::GetMaterialFloat(const std::string& name, float defaultValue) const {
  auto it = materialFloats_.find(name);
  return it == materialFloats_.end() ? defaultValue : it->second;
}

}  // namespace engine
