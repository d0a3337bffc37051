#pragma once
// The editable look of one part on the customization screen: a decal, the main colour,
// one colour per mask channel of the decal, and an add-on, with their loaded textures.
#include <cstdint>
#include <optional>
#include <vector>

#include "api/customization_records.h"
#include "customizations/catalogue.h"
#include "customizations/customization_database.h"

namespace Kestrix::Customizations {

class RedirarSkin {
 public:
  // Keeps the decal colours from the front; a decal with more channels than the old one
  // repeats the old decal's last colour in the new channels. A decal replacing one
  // without channels gets the main colour in them, so no channel is ever left empty.
  void SetDecal(const CarDecal& decal);
  const std::optional<CarDecal>& GetDecal() const { return decal; }
  void SetMainColor(const Dye& dye) { mainColor = dye; }
  void SetCarColor(CarColors carColor, const Dye& dye);
  std::optional<Dye> GetCarColor(CarColors carColor) const;
  void SetDecalColor(std::size_t index, const Dye& dye);
  // The entry at `index`, or the nearest set one below it.
  std::optional<Dye> GetDecalColor(std::size_t index) const;
  void SetAddon(const Addon& value) { addon = value; }
  const std::optional<Addon>& GetAddon() const { return addon; }
  // Main first, then the decal colours; unset entries are white.
  std::vector<engine::Color> GetColors() const;
  Redirar::Skin GetSkin() const;
  std::string shader() const { return decal ? decal->shader : std::string(); }
  const std::vector<std::optional<Dye>>& DecalColors() const { return decalColors; }

  TexturePtr decalTexture;
  TexturePtr addonTexture;

 private:
  std::optional<CarDecal> decal;
  std::optional<Dye> mainColor;
  std::vector<std::optional<Dye>> decalColors;
  std::optional<Addon> addon;
};

}  // namespace Kestrix::Customizations
