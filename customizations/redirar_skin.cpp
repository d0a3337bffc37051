/*
 * Edits one part's look and converts it to colours for drawing or to ids for a Redirar::Skin.
 * SetDecal sizes the list of decal colours, so it has to come before SetDecalColor, which ignores
 * slots the decal lacks.
 */
#include "customizations/redirar_skin.h"

namespace Kestrix::Customizations {

void RedirarSkin::SetDecal(const CarDecal& value) {
  // colorsCount includes the main colour and must be at least 1, or the unsigned subtraction
  // wraps. Going from 2 colours to 4 gives old = 1 and count = 3, so slots 1 and 2 copy slot 0. A
  // smaller decal drops the colours at the end.
  const std::size_t old = decal ? decal->colorsCount - 1u : 0u;
  decal = value;
  const std::size_t count = value.colorsCount - 1u;
  decalColors.resize(count);
  for (std::size_t i = old; i < count; ++i) decalColors[i] = old > 0 ? decalColors[old - 1] : mainColor;
}

void RedirarSkin::SetCarColor(CarColors carColor, const Dye& dye) {
  if (carColor == CarColors::Main) SetMainColor(dye);
  else SetDecalColor(static_cast<std::size_t>(carColor) - 1, dye);
}

std::optional<Dye> RedirarSkin::GetCarColor(CarColors carColor) const {
  if (carColor == CarColors::Main) return mainColor;
  return GetDecalColor(static_cast<std::size_t>(carColor) - 1);
}

void RedirarSkin::SetDecalColor(std::size_t index, const Dye& dye) {
  // A slot past the decal's channels has nothing to paint.
  if (index < decalColors.size()) decalColors[index] = dye;
}

std::optional<Dye> RedirarSkin::GetDecalColor(std::size_t index) const {
  if (decalColors.empty()) return std::nullopt;
  // An index past the end starts at the last slot. The loop tests i before decrementing it, so
  // slot 0 is still checked and the unsigned counter doesn't wrap.
  for (std::size_t i = std::min(index, decalColors.size() - 1) + 1; i-- > 0;)
    if (decalColors[i]) return decalColors[i];
  return std::nullopt;
}

std::vector<engine::Color> RedirarSkin::GetColors() const {
  std::vector<engine::Color> out;
  out.push_back(mainColor ? mainColor->color : engine::Color::White());
  for (const auto& c : decalColors) out.push_back(c ? c->color : engine::Color::White());
  return out;
}

Redirar::Skin RedirarSkin::GetSkin() const {
  Redirar::Skin skin;
  skin.decal = decal ? decal->id : 0;
  skin.colors.push_back(mainColor ? mainColor->id : 0);
  for (const auto& c : decalColors) skin.colors.push_back(c ? c->id : 0);
  skin.addon = addon ? addon->id : 0;
  return skin;
}

}  // namespace Kestrix::Customizations
