#include "customizations/skins_loader.h"

#include <spdlog/spdlog.h>

#include "customizations/customization_database.h"

namespace Kestrix::Customizations {

SkinTextures LoadSkin(const Redirar::Skin& skin, const Catalogue& catalogue) {
  SkinTextures out;
  out.shader = catalogue.decals.GetDecalShader(skin.decal);
  out.colors = catalogue.dyes.GetColors(skin.colors);
  auto load = [](std::uint32_t id, auto get) -> TexturePtr {
    if (id == 0) return nullptr;
    try {
      return get(id);
    } catch (const UnknownCustomization& e) {
      spdlog::error("{}: the part is drawn without it", e.what());
      return nullptr;
    }
  };
  out.decal = load(skin.decal, &CustomizationDatabase::GetDecalTexture);
  out.addon = load(skin.addon, &CustomizationDatabase::GetAddonTexture);
  return out;
}

void LoadSkinTextures(PlayerState& state, const Catalogue& catalogue) {
  const Customization& skins = state.GetSkins();
  SkinsTextures& textures = state.GetSkinsTextures();
  textures.carBody = LoadSkin(skins.car_body, catalogue);
  textures.helmet = LoadSkin(skins.helmet, catalogue);
  textures.wheels = LoadSkin(skins.wheels, catalogue);
}

}  // namespace Kestrix::Customizations
