/*
 * Resolves skin ids into what race scenes draw: a shader, a list of colours and two textures per
 * part. LoadSkinTextures does this for the player's three parts and stores the result in the
 * player state. A car body skin can also come from text: ParseCarBodySkin checks it against the
 * catalogue, and WearCarBodySkin puts it into the state and reloads the textures.
 */
#include "customizations/skins_loader.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

#include "customizations/customization_database.h"

namespace Kestrix::Customizations {

SkinTextures LoadSkin(const Redirar::Skin& skin, const Catalogue& catalogue) {
  SkinTextures out;
  out.shader = catalogue.decals.GetDecalShader(skin.decal);
  out.colors = catalogue.dyes.GetColors(skin.colors);
  // Id 0 means none and is not looked up. An unknown id is logged and gives a null texture, while
  // other exceptions still reach the caller.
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

// Has to run again after the state's skins change, since the textures are a separate copy of the
// look and don't follow the ids by themselves.
void LoadSkinTextures(PlayerState& state, const Catalogue& catalogue) {
  const Customization& skins = state.GetSkins();
  SkinsTextures& textures = state.GetSkinsTextures();
  textures.carBody = LoadSkin(skins.car_body, catalogue);
  textures.helmet = LoadSkin(skins.helmet, catalogue);
  textures.wheels = LoadSkin(skins.wheels, catalogue);
}

}  // namespace Kestrix::Customizations

namespace Kestrix::Customizations {

// "9:13,2,14:1" gives decal 9, colours 13, 2 and 14, and add-on 1. The syntax is checked first,
// then each id against the catalogue. Whether the player owns the items is not checked.
Redirar::Skin ParseCarBodySkin(const std::string& text, const Catalogue& catalogue) {
  Redirar::Skin skin;
  const auto first = text.find(':');
  if (first == std::string::npos) throw std::invalid_argument("A skin is decal:colour,colour,...[:addon]");
  const auto second = text.find(':', first + 1);
  auto number = [](const std::string& s) -> std::uint32_t {
    std::size_t used = 0;
    unsigned long v = 0;
    try {
      v = std::stoul(s, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // stoul stops at the first character it can't use, so "12x" leaves used at 2 with a size of 3
    // and is refused. Empty and overflowing text makes stoul throw, which ends in the same error
    // through used = 0.
    if (used == 0 || used != s.size() || v > 0xffffffffu) throw std::invalid_argument("\"" + s + "\" is not an id");
    return static_cast<std::uint32_t>(v);
  };
  skin.decal = number(text.substr(0, first));
  const std::string colours = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  // The comparison is <= so that a trailing comma is noticed: for "13," the second round starts at
  // 3, the size of the text, and number refuses the empty piece. An empty colour list fails the
  // same way.
  for (std::size_t at = 0; at <= colours.size();) {
    const auto comma = colours.find(',', at);
    skin.colors.push_back(number(colours.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (second != std::string::npos) skin.addon = number(text.substr(second + 1));
  const CarDecal* decal = catalogue.decals.FindDecal(skin.decal);
  if (!decal || decal->part != Parts::CarBody)
    throw std::invalid_argument("There is no car body decal " + std::to_string(skin.decal));
  if (skin.colors.size() != decal->colorsCount)
    throw std::invalid_argument("Decal " + std::to_string(skin.decal) + " takes " +
                                std::to_string(decal->colorsCount) + " colours");
  for (std::size_t i = 0; i < skin.colors.size(); ++i) {
    // The first colour must be sold as a main colour and the others as additional ones, so an id
    // that fits one position may be refused in another.
    const DyeTypes type = i == 0 ? DyeTypes::Main : DyeTypes::Additional;
    bool found = false;
    for (const DyeDefinition& d : catalogue.dyes.colors)
      for (const DyePricing& p : d.pricings) found = found || (p.id == skin.colors[i] && p.Matches(Parts::CarBody, type));
    if (!found) throw std::invalid_argument("Colour " + std::to_string(skin.colors[i]) + " is not a car body colour there");
  }
  // An explicit add-on 0 counts as no add-on, the same as leaving it out.
  if (skin.addon != 0) {
    const Addon* addon = catalogue.decals.FindAddon(skin.addon);
    if (!addon || addon->part != Parts::CarBody)
      throw std::invalid_argument("There is no car body add-on " + std::to_string(skin.addon));
  }
  return skin;
}

void WearCarBodySkin(const Redirar::Skin& skin) {
  PlayerState* state = PlayerState::GetInstance();
  if (!state) state = &PlayerState::CreateFromServer("", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, Trophies{}, {}, {}, {}, {}, 0);
  // Works on a copy of the whole customization, so the helmet and wheels keep their skins when the
  // body's is replaced.
  Customization skins = state->GetSkins();
  skins.car_body = skin;
  state->SetSkins(skins);
  LoadSkinTextures(*state);
}

}  // namespace Kestrix::Customizations
