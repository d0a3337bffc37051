/*
 * Turns navigation steps into changes of a part's skin, of the display car, or of both. Wear sets
 * the starting look; after that a preview draws on the car alone, a discard redraws the car from
 * the skin, and a confirm writes the skin first and then draws from it. A texture missing from the
 * cache is asked of the database and matched on arrival to the oldest waiting id, so answers must
 * come in request order. Decals and add-ons share one map, so UseCacheKind has to run before an
 * item of another kind is previewed.
 */
#include "customizations/customization_preview.h"

#include <algorithm>

#include "engine/game_object.h"
#include "startup/player_state.h"

namespace Kestrix::Customizations {

CachedTypes CacheKindOf(const CarDecal& decal) {
  switch (decal.part) {
    case Parts::Helmet: return CachedTypes::HelmetDecal;
    case Parts::Wheels: return CachedTypes::WheelsDecal;
    case Parts::CarBody:
      // The count includes the main colour: 2 means main plus one decal colour and gives
      // CarDecalR, 4 gives CarDecalRGB.
      switch (decal.colorsCount) {
        case 2: return CachedTypes::CarDecalR;
        case 3: return CachedTypes::CarDecalRG;
        case 4: return CachedTypes::CarDecalRGB;
        default: return CachedTypes::None;
      }
    default: return CachedTypes::None;
  }
}

CachedTypes CacheKindOf(const Addon& addon) {
  switch (addon.part) {
    case Parts::CarBody: return CachedTypes::CarAddon;
    case Parts::Wheels: return CachedTypes::WheelsAddon;
    case Parts::Helmet: return CachedTypes::HelmetAddon;
    default: return CachedTypes::None;
  }
}

RedirarSkin& CustomizationPreview::SkinOf(Parts part) {
  switch (part) {
    case Parts::Wheels: return wheelsSkin;
    case Parts::Helmet: return helmetSkin;
    default: return carBodySkin;
  }
}

// Can be null, so callers check before drawing; the skin is updated even when there is nothing to
// draw on.
PartPreview* CustomizationPreview::PreviewOf(Parts part) const { return car_ ? FindPart(*car_, part) : nullptr; }

Customization CustomizationPreview::GetSkins() const {
  Customization c;
  c.car_body = carBodySkin.GetSkin();
  c.wheels = wheelsSkin.GetSkin();
  c.helmet = helmetSkin.GetSkin();
  return c;
}

void CustomizationPreview::Wear(Parts type, const std::vector<CarColors>& slots, const Redirar::Skin& skin,
                                const std::vector<CarDecal>& decals, DyesCollection& dyes) {
  RedirarSkin& edit = SkinOf(type);
  // A look the catalogue no longer sells falls back to the part's first decal, so the
  // screen still works (and saving writes a look the server accepts).
  auto decal = std::find_if(decals.begin(), decals.end(), [&](const CarDecal& d) { return d.id == skin.decal; });
  if (decal == decals.end()) decal = decals.begin();
  if (decal == decals.end()) return;
  edit.SetDecal(*decal);
  edit.decalTexture = CustomizationDatabase::GetDecalTexture(decal->id);
  // An id the collection does not know leaves its slot as SetDecal left it; ids beyond the slots
  // are ignored.
  for (std::size_t i = 0; i < skin.colors.size() && i < slots.size(); ++i)
    if (auto dye = dyes.GetById(skin.colors[i])) edit.SetCarColor(slots[i], *dye);
  // Slots the skin left without a colour get the part's first free one.
  for (std::size_t i = skin.colors.size(); i < decal->colorsCount && i < slots.size(); ++i) {
    // Two saved colours under a four-colour decal leave i = 2 and 3 to fill, both with an
    // additional dye; only slot 0 takes a main one.
    const auto free = dyes.GetDyes(type, i == 0 ? DyeTypes::Main : DyeTypes::Additional);
    if (!free.empty()) edit.SetCarColor(slots[i], free.front());
  }
  const Catalogue& catalogue = ShippedCatalogue();
  const Addon* addon = catalogue.decals.FindAddon(skin.addon);
  if (!addon || addon->part != type) {
    const auto list = catalogue.decals.AddonsOf(type);
    // Looked up again by id so that the pointer refers to the catalogue and not to `list`, which
    // ends with this block.
    addon = list.empty() ? nullptr : catalogue.decals.FindAddon(list.front().id);
  }
  if (addon) {
    edit.SetAddon(*addon);
    edit.addonTexture = CustomizationDatabase::GetAddonTexture(addon->id);
  }
  if (PartPreview* preview = PreviewOf(type)) {
    preview->PreviewDecal(*decal, edit.decalTexture, edit.GetColors());
    const auto colors = edit.GetColors();
    for (std::size_t i = 0; i < colors.size() && i < slots.size(); ++i) preview->PreviewColor(slots[i], colors[i]);
    if (addon) preview->PreviewAddon(*addon, edit.addonTexture);
    preview->ApplyReflection(0.35f);
  }
}

void CustomizationPreview::UseCacheKind(CachedTypes kind) {
  // The same kind again keeps both the textures and the waiting requests, so returning to a view
  // need not reload them.
  if (kind == cachedType_) return;
  cache_.clear();
  decalRequests_.clear();
  addonRequests_.clear();
  cachedType_ = kind;
}

void CustomizationPreview::PreviewDecal(const CarDecal& decal) {
  previewDecal_ = decal;
  if (auto it = cache_.find(decal.id); it != cache_.end()) {
    if (PartPreview* p = PreviewOf(decal.part)) p->PreviewDecal(decal, it->second, SkinOf(decal.part).GetColors());
    return;
  }
  // Queued before the request goes out, so the id is waiting whenever the texture comes. Tapping a
  // decal twice before it loads queues its id twice, one for each answer.
  decalRequests_.push_back(decal.id);
  database_->RequestDecalTexture(decal.id);
}

void CustomizationPreview::DecalArrived(TexturePtr texture) {
  if (decalRequests_.empty()) return;  // asked for before the cache changed kind
  const std::uint32_t id = decalRequests_.front();
  decalRequests_.pop_front();
  cache_.try_emplace(id, texture);
  // Only the decal last chosen is drawn: an earlier tap's texture just waits in the cache.
  if (previewDecal_ && previewDecal_->id == id)
    if (PartPreview* p = PreviewOf(previewDecal_->part)) p->PreviewDecal(*previewDecal_, cache_[id], SkinOf(previewDecal_->part).GetColors());
}

void CustomizationPreview::DiscardDecal(Parts part) {
  RedirarSkin& skin = SkinOf(part);
  // Pointing the preview back at the worn decal stops a late texture of the abandoned one from
  // being drawn. The queue stays, since that answer still has to take its own id off the front.
  previewDecal_ = skin.GetDecal();
  if (skin.GetDecal())
    if (PartPreview* p = PreviewOf(part)) p->PreviewDecal(*skin.GetDecal(), skin.decalTexture, skin.GetColors());
}

void CustomizationPreview::ConfirmDecal(Parts part, const CarDecal& decal) {
  RedirarSkin& skin = SkinOf(part);
  skin.SetDecal(decal);
  const auto it = cache_.find(decal.id);
  // A decal confirmed before its texture arrived is not in the cache and is fetched directly.
  skin.decalTexture = it != cache_.end() ? it->second : CustomizationDatabase::GetDecalTexture(decal.id);
  // The new decal's colours are read off the skin at once (SetDecal filled new channels).
  if (PartPreview* p = PreviewOf(part)) {
    p->PreviewDecal(decal, skin.decalTexture, skin.GetColors());
    const auto colors = skin.GetColors();
    // Colour i belongs to slot i: a two-colour decal repaints Main and Primary and leaves the
    // other two alone.
    const CarColors slots[] = {CarColors::Main, CarColors::Primary, CarColors::Secondary, CarColors::Tertiary};
    for (std::size_t i = 0; i < colors.size() && i < 4; ++i) p->PreviewColor(slots[i], colors[i]);
  }
}

// Paints the car and leaves the skin alone, so taking a colour off again means calling this with
// the skin's own colour.
void CustomizationPreview::PreviewColor(Parts part, CarColors carColor, engine::Color color) {
  if (PartPreview* p = PreviewOf(part)) p->PreviewColor(carColor, color);
}

void CustomizationPreview::ConfirmColor(Parts part, CarColors carColor, const Dye& dye) {
  SkinOf(part).SetCarColor(carColor, dye);
  PreviewColor(part, carColor, dye.color);
}

// Works as PreviewDecal does, with a queue of its own: the two kinds of answer come in through
// different methods and must not take each other's ids.
void CustomizationPreview::PreviewAddon(const Addon& addon) {
  previewAddon_ = addon;
  if (auto it = cache_.find(addon.id); it != cache_.end()) {
    if (PartPreview* p = PreviewOf(addon.part)) p->PreviewAddon(addon, it->second);
    return;
  }
  addonRequests_.push_back(addon.id);
  database_->RequestAddonTexture(addon.id);
}

void CustomizationPreview::AddonArrived(TexturePtr texture) {
  if (addonRequests_.empty()) return;
  const std::uint32_t id = addonRequests_.front();
  addonRequests_.pop_front();
  cache_.try_emplace(id, texture);
  if (previewAddon_ && previewAddon_->id == id)
    if (PartPreview* p = PreviewOf(previewAddon_->part)) p->PreviewAddon(*previewAddon_, cache_[id]);
}

void CustomizationPreview::DiscardAddon(Parts part) {
  RedirarSkin& skin = SkinOf(part);
  previewAddon_ = skin.GetAddon();
  if (skin.GetAddon())
    if (PartPreview* p = PreviewOf(part)) p->PreviewAddon(*skin.GetAddon(), skin.addonTexture);
}

void CustomizationPreview::ConfirmAddon(Parts part, const Addon& addon) {
  RedirarSkin& skin = SkinOf(part);
  skin.SetAddon(addon);
  const auto it = cache_.find(addon.id);
  skin.addonTexture = it != cache_.end() ? it->second : CustomizationDatabase::GetAddonTexture(addon.id);
  if (PartPreview* p = PreviewOf(part)) p->PreviewAddon(addon, skin.addonTexture);
}

void CustomizationPreview::KeepLooks() {
  if (PlayerState* state = PlayerState::GetInstance()) {
    SkinsTextures& looks = state->GetSkinsTextures();
    for (auto [skin, look] : {std::pair{&carBodySkin, &looks.carBody}, std::pair{&wheelsSkin, &looks.wheels},
                              std::pair{&helmetSkin, &looks.helmet}})
      *look = {skin->shader(), skin->decalTexture, skin->GetColors(), skin->addonTexture};
  }
  // Emptied even when there is no player state to keep the looks in; the skins hold their own
  // texture pointers.
  cache_.clear();
}

}  // namespace Kestrix::Customizations
