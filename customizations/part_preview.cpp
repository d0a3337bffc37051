/*
 * Fills the materials of a car's three parts, with a whole loaded skin or one previewed choice at
 * a time. Parts are looked up by child name, so creating and finding them both go through
 * PartName. At scene start SkinsApplication chooses a look for each part separately, saved or
 * first free, and applies it; WearLook instead paints from skins its caller supplies.
 */
#include "customizations/part_preview.h"

#include "customizations/skins_loader.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace Kestrix::Customizations {

// Shader and both textures are replaced even when the skin's are empty; only the colours can
// survive from the previous look.
void PartPreview::ApplySkin(const SkinTextures& skin) {
  material.shader = skin.shader;
  material.addonsTex = skin.addon;
  material.decalTex = skin.decal;
  // The order must match the skin's colour list: main first, then the three decal channels.
  engine::Color* slots[] = {&material.color, &material.decalPrimaryColor, &material.decalSecondaryColor,
                            &material.decalTertiaryColor};
  // Slots past the skin's colours keep what they had.
  for (std::size_t j = 0; j < skin.colors.size() && j < 4; ++j) *slots[j] = skin.colors[j];
}

// The add-on stays as it is. With two colours, main and primary are set from the list and
// secondary and tertiary take the dark and light preview colours; with one, primary keeps its
// current value.
void PartPreview::PreviewDecal(const CarDecal& decal, TexturePtr tex, const std::vector<engine::Color>& colors) {
  material.shader = decal.shader;
  material.decalTex = std::move(tex);
  if (colors.size() > 0) material.color = colors[0];
  if (colors.size() > 1) material.decalPrimaryColor = colors[1];
  material.decalSecondaryColor = colors.size() > 2 ? colors[2] : previewColors[0];
  material.decalTertiaryColor = colors.size() > 3 ? colors[3] : previewColors[1];
}

void PartPreview::PreviewColor(CarColors carColor, engine::Color color) {
  switch (carColor) {
    case CarColors::Primary: material.decalPrimaryColor = color; break;
    case CarColors::Secondary: material.decalSecondaryColor = color; break;
    case CarColors::Tertiary: material.decalTertiaryColor = color; break;
    default: material.color = color; break;
  }
}

void PartPreview::PreviewAddon(const Addon&, TexturePtr tex) { material.addonsTex = std::move(tex); }

const char* PartPreview::ColorId(CarColors carColor) {
  switch (carColor) {
    case CarColors::Primary: return "_DecalPrimaryColor";
    case CarColors::Secondary: return "_DecalSecondaryColor";
    case CarColors::Tertiary: return "_DecalTertiaryColor";
    default: return "_Color";
  }
}

namespace {
const char* PartName(Parts part) {
  switch (part) {
    case Parts::CarBody: return "CarBody";
    case Parts::Wheels: return "Wheels";
    case Parts::Helmet: return "Helmet";
    default: return "";
  }
}
}  // namespace

// Null means either that the child is absent or that it carries no PartPreview, so callers must
// check before painting.
PartPreview* FindPart(const engine::GameObject& car, Parts part) {
  engine::GameObject* child = car.FindChild(PartName(part));
  return child ? child->GetComponent<PartPreview>() : nullptr;
}

void AddCarParts(engine::GameObject& car) {
  // Parts already present are left alone, so calling this again keeps their materials.
  for (Parts part : {Parts::CarBody, Parts::Wheels, Parts::Helmet})
    if (!FindPart(car, part)) car.scene().CreateObject(PartName(part), &car).AddComponent<PartPreview>(part);
}

void WearLook(engine::GameObject& car, const Redirar::SkinsRequestData& skins) {
  // The parts must exist first, or FindPart below would return null and the look would be dropped
  // without a sign.
  AddCarParts(car);
  for (const auto& [part, skin] : {std::pair{Parts::CarBody, &skins.car_body}, std::pair{Parts::Wheels, &skins.wheels},
                                   std::pair{Parts::Helmet, &skins.helmet}})
    if (skin->decal != 0)
      if (PartPreview* preview = FindPart(car, part)) preview->ApplySkin(LoadSkin(*skin));
}

void SkinsApplication::OnStart() {
  if (!car) return;
  const Catalogue& c = ShippedCatalogue();
  // A part without a saved skin (offline, or a server that sent none) wears the first
  // free look of the catalogue, as a new player does.
  auto firstFree = [&](Parts part) {
    Redirar::Skin skin;
    // Takes the first dye that costs nothing or is already unlocked, and gives id 0 when there is
    // none.
    auto free = [&](DyeTypes type) {
      for (const Dye& dye : DyesCollection(c.dyes).GetDyes(part, type))
        if (dye.price == 0 || dye.unlocked) return dye.id;
      return 0u;
    };
    for (const CarDecal& d : c.decals.DecalsOf(part))
      if (d.price == 0) {
        skin.decal = d.id;
        skin.colors.push_back(free(DyeTypes::Main));
        // Starts at 1 because the main colour is already in the list: a colorsCount of 3 gives one
        // main and two additional entries, both the same dye.
        for (int i = 1; i < d.colorsCount; ++i) skin.colors.push_back(free(DyeTypes::Additional));
        break;
      }
    for (const Addon& a : c.decals.AddonsOf(part))
      if (a.price == 0) {
        skin.addon = a.id;
        break;
      }
    return LoadSkin(skin, c);
  };
  PlayerState* state = PlayerState::GetInstance();
  // The two function pointers select the same part from the saved ids and from the loaded
  // textures; a call must pass a matching pair, or one part would wear another's look.
  auto look = [&](Parts part, const Redirar::Skin& (*saved)(const Customization&),
                  const SkinTextures& (*loaded)(const SkinsTextures&)) {
    // The decal id decides whether a part has a saved look. The fallback is per part, so a saved
    // body can appear with first free wheels.
    if (state && saved(state->GetSkins()).decal != 0) return loaded(state->GetSkinsTextures());
    return firstFree(part);
  };
  if (PartPreview* body = FindPart(*car, Parts::CarBody)) {
    body->ApplySkin(look(Parts::CarBody, [](const Customization& c) -> const Redirar::Skin& { return c.car_body; },
                         [](const SkinsTextures& t) -> const SkinTextures& { return t.carBody; }));
    // Only the body is given the reflection here; the helmet and wheels keep their material's
    // value.
    body->ApplyReflection(reflection);
  }
  if (PartPreview* helmet = FindPart(*car, Parts::Helmet))
    helmet->ApplySkin(look(Parts::Helmet, [](const Customization& c) -> const Redirar::Skin& { return c.helmet; },
                           [](const SkinsTextures& t) -> const SkinTextures& { return t.helmet; }));
  if (PartPreview* wheels = FindPart(*car, Parts::Wheels))
    wheels->ApplySkin(look(Parts::Wheels, [](const Customization& c) -> const Redirar::Skin& { return c.wheels; },
                           [](const SkinsTextures& t) -> const SkinTextures& { return t.wheels; }));
}

}  // namespace Kestrix::Customizations
