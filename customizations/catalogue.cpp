/*
 * Turns the authored catalogue text into decals, add-ons and dyes, and answers lookups on them by
 * id or by part. ReadCatalogue hands the parsed text to the shared row reader, then adds texture
 * paths and fallback names; ShippedCatalogue does this for the game's resource and keeps the
 * result. A palette colour holds its name and shade once beside several pricings, so a Dye is put
 * together on demand from the colour and the pricing that matched.
 */
#include "customizations/catalogue.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "customizations/customization_database.h"
#include "engine/resources.h"

namespace Kestrix::Customizations {

using nlohmann::json;

std::optional<Dye> DyeDefinition::GetDye(Parts part, DyeTypes type) const {
  for (const DyePricing& p : pricings)
    if (p.Matches(part, type)) return Make(p);
  return std::nullopt;
}

std::optional<Dye> DyeDefinition::GetDyeById(std::uint32_t id) const {
  for (const DyePricing& p : pricings)
    if (p.id == id) return Make(p);
  return std::nullopt;
}

std::vector<Dye> DyesCollection::GetDyes(Parts part, DyeTypes type) {
  // The scratch vector is refilled here but returned as a copy, so a later listing does not
  // disturb an earlier one.
  result.clear();
  for (const DyeDefinition& d : colors)
    if (auto dye = d.GetDye(part, type)) result.push_back(*dye);
  // The sort is not stable: colours with equal order and equal price may come out either way
  // round.
  std::sort(result.begin(), result.end());
  return result;
}

std::optional<Dye> DyesCollection::GetById(std::uint32_t id) const {
  for (const DyeDefinition& d : colors)
    if (auto dye = d.GetDyeById(id)) return dye;
  return std::nullopt;
}

std::vector<engine::Color> DyesCollection::GetColors(const std::vector<std::uint32_t>& ids) const {
  std::vector<engine::Color> out;
  for (std::uint32_t id : ids) {
    auto dye = GetById(id);
    // An unknown id still takes its place in the list, so the colours after it keep their slots.
    out.push_back(dye ? dye->color : engine::Color::White());
  }
  return out;
}

std::string DecalsCollection::GetDecalShader(std::uint32_t id) const {
  const CarDecal* d = FindDecal(id);
  return d ? d->shader : std::string();
}

// The pointer leads into `decals`, so it is good only until that vector changes.
const CarDecal* DecalsCollection::FindDecal(std::uint32_t id) const {
  for (const CarDecal& d : decals)
    if (d.id == id) return &d;
  return nullptr;
}

const Addon* DecalsCollection::FindAddon(std::uint32_t id) const {
  for (const Addon& a : addons)
    if (a.id == id) return &a;
  return nullptr;
}

std::vector<CarDecal> DecalsCollection::DecalsOf(Parts part, std::uint8_t colorsCount) const {
  std::vector<CarDecal> out;
  for (const CarDecal& d : decals)
    if (d.part == part && (colorsCount == 0 || d.colorsCount == colorsCount)) out.push_back(d);
  return out;
}

std::vector<Addon> DecalsCollection::AddonsOf(Parts part) const {
  std::vector<Addon> out;
  for (const Addon& a : addons)
    if (a.part == part) out.push_back(a);
  return out;
}

Catalogue ReadCatalogue(const std::string& text) {
  Catalogue c;
  try {
    const Redirar::Rules::CustomizationRows rows = Redirar::Rules::CustomizationRowsOf(json::parse(text));
    for (const auto& d : rows.decals) {
      // Every id the catalogue sells must load a texture.
      const std::string texture = CustomizationDatabase::DecalPath(d.id);
      c.decals.decals.push_back({d.id, d.price, d.shader, texture, d.colorsCount, d.part,
                                 d.name.empty() ? "decal " + std::to_string(d.id) : d.name});
    }
    for (const auto& a : rows.addons)
      c.decals.addons.push_back({a.id, CustomizationDatabase::AddonPath(a.id), a.price, a.part,
                                 a.name.empty() ? "add-on " + std::to_string(a.id) : a.name});
    for (const auto& color : rows.colors) {
      DyeDefinition def;
      def.name = color.name;
      def.color = {color.rgba[0], color.rgba[1], color.rgba[2], color.rgba[3]};
      def.order = color.order;
      for (const auto& p : color.pricings) def.pricings.push_back({p.id, p.part, p.type, p.price, p.unlocked});
      c.dyes.colors.push_back(std::move(def));
    }
  } catch (const std::exception& e) {
    // One bad row is not skipped: the exception drops the partly filled catalogue and leaves as
    // CatalogueError with the cause in its text.
    throw CatalogueError(std::string("Invalid customization catalogue: ") + e.what());
  }
  return c;
}

const Catalogue& ShippedCatalogue() {
  // Built on the first call. If that throws, the static stays unset and the next call tries again.
  static const Catalogue catalogue = [] {
    auto text = engine::LoadResourceText("catalogue/customizations.json");
    if (!text) throw CatalogueError("The customization catalogue is missing");
    return ReadCatalogue(*text);
  }();
  return catalogue;
}

}  // namespace Kestrix::Customizations
