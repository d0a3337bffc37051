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
