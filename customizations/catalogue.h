#pragma once
// The customization catalogue: decals, add-ons and the paint palette for the car body,
// the wheels and the helmet. The same authored file (catalogue/customizations.json),
// read by the same reader (rules/customization_rows.h), feeds the server's prices, so
// the game never offers an item at a price the server would refuse. Collections are plain objects a scene owns; lookups that miss give
// nullptr so a skin from an older catalogue draws without the missing piece.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math.h"
#include "model/track_price.h"
#include "rules/catalogue_file.h"
#include "rules/customization_rows.h"

namespace Kestrix::Customizations {

using Parts = Redirar::Rules::CustomizationPart;
enum class CarColors : std::int32_t { Main = 0, Primary = 1, Secondary = 2, Tertiary = 3, Addons = 4 };
using DyeTypes = Redirar::Rules::DyeType;

struct CarDecal {
  std::uint32_t id = 0;
  std::uint32_t price = 0;
  std::string shader;          // which decal program draws it ("Decal_R", "Decal_RG", "Decal_RGB")
  std::string decalTexture;    // the button picture: the decal's own resource
  std::uint8_t colorsCount = 1;  // main colour included
  Parts part = Parts::None;
  std::string name;

  std::uint32_t GetId() const { return id; }
  const std::string& GetShader() const { return shader; }
  const std::string& GetTexture() const { return decalTexture; }
  std::uint8_t GetColorsCount() const { return colorsCount; }
  TrackPrice GetPrice() const { return TrackPrice(price); }
  friend bool operator==(const CarDecal&, const CarDecal&) = default;
};

struct Addon {
  std::uint32_t id = 0;
  std::string texture;
  std::uint32_t price = 0;
  Parts part = Parts::None;
  std::string name;

  TrackPrice GetPrice() const { return TrackPrice(price); }
  friend bool operator==(const Addon&, const Addon&) = default;
};

struct DyePricing {
  std::uint32_t id = 0;
  Parts part = Parts::None;
  DyeTypes type = DyeTypes::Main;
  std::uint32_t price = 0;
  bool unlocked = false;

  bool Matches(Parts p, DyeTypes t) const { return part == p && type == t; }
};

struct Dye {
  std::uint32_t id = 0;
  std::string name;
  engine::Color color;
  std::uint32_t price = 0;
  std::int32_t order = 0;
  bool unlocked = false;

  TrackPrice GetPrice() const { return TrackPrice(price); }
  friend bool operator==(const Dye&, const Dye&) = default;
  // Palette order first; between equal orders the cheaper colour comes first.
  friend bool operator<(const Dye& a, const Dye& b) {
    return a.order != b.order ? a.order < b.order : a.price < b.price;
  }
};

struct DyeDefinition {
  std::string name;
  engine::Color color;
  std::int32_t order = 0;
  std::vector<DyePricing> pricings;

  std::optional<Dye> GetDye(Parts part, DyeTypes type) const;
  bool HasDye(Parts part, DyeTypes type) const { return GetDye(part, type).has_value(); }
  std::optional<Dye> GetDyeById(std::uint32_t id) const;
  bool HasDyeWithId(std::uint32_t id) const { return GetDyeById(id).has_value(); }
  const std::vector<DyePricing>& GetPricings() const { return pricings; }

 private:
  Dye Make(const DyePricing& p) const { return {p.id, name, color, p.price, order, p.unlocked}; }
};

class DyesCollection {
 public:
  std::vector<DyeDefinition> colors;

  std::vector<Dye> GetDyes(Parts part, DyeTypes type);
  std::optional<Dye> GetById(std::uint32_t id) const;
  // Unknown ids give white, so a skin from an older palette still draws.
  std::vector<engine::Color> GetColors(const std::vector<std::uint32_t>& ids) const;

 private:
  std::vector<Dye> result;  // reused between listings
};

class DecalsCollection {
 public:
  std::vector<CarDecal> decals;
  std::vector<Addon> addons;

  // The shader of the first decal with that id; empty when there is none.
  std::string GetDecalShader(std::uint32_t id) const;
  const CarDecal* FindDecal(std::uint32_t id) const;
  const Addon* FindAddon(std::uint32_t id) const;
  std::vector<CarDecal> DecalsOf(Parts part, std::uint8_t colorsCount = 0) const;  // 0: any count
  std::vector<Addon> AddonsOf(Parts part) const;
};

struct Catalogue {
  DecalsCollection decals;
  DyesCollection dyes;
};

using CatalogueError = Redirar::Rules::CatalogueError;

// Reads the authored catalogue text; throws CatalogueError naming the fault.
Catalogue ReadCatalogue(const std::string& text);
// The shipped catalogue (resource "catalogue/customizations.json").
const Catalogue& ShippedCatalogue();

}  // namespace Kestrix::Customizations
