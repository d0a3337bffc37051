#pragma once
// The painted material of one customizable part (car body, wheels or helmet), as the
// renderer reads it: the decal program, the mask texture and its four colours, the
// add-on overlay and the reflection. The customization screen previews into it; race
// scenes fill it from the player's saved look (SkinsApplication).
#include <string>

#include "api/customization_records.h"
#include "customizations/catalogue.h"
#include "customizations/customization_database.h"
#include "engine/base_behaviour.h"
#include "startup/player_state.h"

namespace Kestrix::Customizations {

struct SkinMaterial {
  std::string shader;
  TexturePtr decalTex;                  // "_DecalTex"
  engine::Color color;                  // "_Color"
  engine::Color decalPrimaryColor;      // "_DecalPrimaryColor"
  engine::Color decalSecondaryColor;    // "_DecalSecondaryColor"
  engine::Color decalTertiaryColor;     // "_DecalTertiaryColor"
  TexturePtr addonsTex;                 // "_AddonsTex"
  float reflection = 0;                 // "_Reflection"
};

class PartPreview : public engine::BaseBehaviour {
 public:
  explicit PartPreview(Parts part) : part(part) {}

  void ApplySkin(const SkinTextures& skin);
  void PreviewDecal(const CarDecal& decal, TexturePtr tex, const std::vector<engine::Color>& colors);
  void PreviewColor(CarColors carColor, engine::Color color);
  void PreviewAddon(const Addon& addon, TexturePtr tex);
  void ApplyReflection(float reflection) { material.reflection = reflection; }
  // The material property a colour slot paints.
  static const char* ColorId(CarColors carColor);

  Parts part;
  // Used for the channels a decal with fewer colours leaves.
  engine::Color previewColors[2] = {{0.1f, 0.1f, 0.1f, 1}, {0.9f, 0.9f, 0.9f, 1}};
  SkinMaterial material;
};

// The display car on the customization screen: drawn like a race car, without physics.
class DisplayCar : public engine::Component {};

// The car's three parts on child objects "CarBody", "Wheels" and "Helmet" of `car`;
// nullptr when the car has no such part.
PartPreview* FindPart(const engine::GameObject& car, Parts part);
void AddCarParts(engine::GameObject& car);
// Gives `car` its three parts, each in that part of another player's saved look; a part
// with no saved skin (decal 0) keeps the car's own tint.
void WearLook(engine::GameObject& car, const Redirar::SkinsRequestData& skins);

// In track scenes: paints the player's car with the player state's saved look when the
// scene starts. Without a player state (offline) the car wears the catalogue's first
// free look, as a new player does.
class SkinsApplication : public engine::BaseBehaviour {
 public:
  explicit SkinsApplication(engine::GameObject* car) : car(car) {}
  engine::GameObject* car;
  float reflection = 0.35f;

 protected:
  void OnStart() override;
  std::vector<Dependency> Dependencies() const override { return {{"car", car != nullptr}}; }
};

}  // namespace Kestrix::Customizations
