#pragma once
// The start-up's customization step: turns the skins the server says the player wears
// into the textures and colours race scenes paint the car with.
#include "customizations/catalogue.h"
#include "startup/player_state.h"
#include "startup/startup_steps.h"

namespace Kestrix::Customizations {

// The look of one skin; an id outside the catalogue or the texture tables leaves that
// piece empty (a skin from a newer catalogue must not stop the game from starting).
SkinTextures LoadSkin(const Redirar::Skin& skin, const Catalogue& catalogue = ShippedCatalogue());
void LoadSkinTextures(PlayerState& state, const Catalogue& catalogue = ShippedCatalogue());

class CustomizationSkinsLoader : public Redirar::CarSkinsLoader {
 public:
  void LoadSkinTextures(PlayerState& state) override { Customizations::LoadSkinTextures(state); }
};

}  // namespace Kestrix::Customizations

namespace Kestrix::Customizations {

// "decal:main,colour,...:addon" (colour ids; addon may be left out) as the car body's
// skin, for designers and tests trying a look without a server. Throws
// std::invalid_argument naming what the catalogue does not sell.
Redirar::Skin ParseCarBodySkin(const std::string& text, const Catalogue& catalogue = ShippedCatalogue());
// Makes the car body wear `skin` in the races of this run (a player state is made
// when there is none, as offline).
void WearCarBodySkin(const Redirar::Skin& skin);

}  // namespace Kestrix::Customizations
