#pragma once
// The looks on the customization screen: the three skins the player is editing (body,
// wheels, helmet) and the display car, which wears every choice at once: an item is
// tried on while the player looks at it, kept when confirmed, and taken off again when
// they go back without confirming.
//
// Preview textures load a frame later. The cache holds one kind of texture at a time
// (the decals of one colour group, or one part's add-ons), keyed by item id; a texture
// is stored under the id it was asked for, so a player who taps on before it arrives
// never sees one item's texture on another.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "api/customization_records.h"
#include "customizations/catalogue.h"
#include "customizations/customization_database.h"
#include "customizations/part_preview.h"
#include "customizations/redirar_skin.h"
#include "startup/player_state.h"

namespace engine {
class GameObject;
}

namespace Kestrix::Customizations {

enum class CachedTypes : std::int32_t {
  None = 0, CarDecalR = 1, CarDecalRG = 2, CarDecalRGB = 3, HelmetDecal = 4, WheelsDecal = 5,
  CarAddon = 6, HelmetAddon = 7, WheelsAddon = 8
};
CachedTypes CacheKindOf(const CarDecal& decal);
CachedTypes CacheKindOf(const Addon& addon);

class CustomizationPreview {
 public:
  // `car`: the display car, with its three PartPreviews; `database` loads the textures.
  CustomizationPreview(engine::GameObject* car, CustomizationDatabase* database) : car_(car), database_(database) {}

  RedirarSkin& SkinOf(Parts part);
  Customization GetSkins() const;
  PartPreview* PreviewOf(Parts part) const;

  // Puts on part `type` the look `skin` names, its colours painting `slots` in order; a
  // decal or add-on the catalogue no longer sells falls back to the part's first.
  void Wear(Parts type, const std::vector<CarColors>& slots, const Redirar::Skin& skin,
            const std::vector<CarDecal>& decals, DyesCollection& dyes);

  // Switches the cache to one kind of texture, forgetting the other kind's.
  void UseCacheKind(CachedTypes kind);
  void PreviewDecal(const CarDecal& decal);
  void PreviewAddon(const Addon& addon);
  void DecalArrived(TexturePtr texture);
  void AddonArrived(TexturePtr texture);
  // Back to what `part` wears: its decal, or its add-on.
  void DiscardDecal(Parts part);
  void DiscardAddon(Parts part);
  // Keeps the item on `part`'s skin and shows it on the car.
  void ConfirmDecal(Parts part, const CarDecal& decal);
  void ConfirmColor(Parts part, CarColors carColor, const Dye& dye);
  void ConfirmAddon(Parts part, const Addon& addon);
  void PreviewColor(Parts part, CarColors carColor, engine::Color color);
  // The looks the server saved, as the race scenes will draw them.
  void KeepLooks();

  std::size_t CacheSize() const { return cache_.size(); }
  CachedTypes CachedType() const { return cachedType_; }

 private:
  engine::GameObject* car_;
  CustomizationDatabase* database_;
  RedirarSkin carBodySkin, wheelsSkin, helmetSkin;
  std::map<std::uint32_t, TexturePtr> cache_;
  CachedTypes cachedType_ = CachedTypes::None;
  std::optional<CarDecal> previewDecal_;
  std::optional<Addon> previewAddon_;
  std::deque<std::uint32_t> decalRequests_, addonRequests_;  // ids asked for, in the order they arrive
};

}  // namespace Kestrix::Customizations
