/*
 * Parses the item catalogue from JSON into plain vectors and answers lookups over them by linear
 * scan. ReadCatalogue fills one Catalogue from top to bottom and either returns it whole or throws
 * CatalogueError, so a caller never sees a half-read one. ShippedCatalogue runs it on the bundled
 * resource and shares the result as const. A colour is stored once with a list of pricings, and a
 * Dye is put together from the two on each lookup.
 */
#include "customizations/catalogue.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "customizations/customization_database.h"
#include "engine/resources.h"

namespace Kestrix::Customizations {

using nlohmann::json;

// The first matching pricing wins. A second one for the same part and type is not reached here,
// though GetDyeById still finds it by its id.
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

// Takes at most one dye from each definition and leaves out colours with no pricing for this part
// and type. It fills the member result and so is not const: a const catalogue has to be copied
// before listing.
std::vector<Dye> DyesCollection::GetDyes(Parts part, DyeTypes type) {
  result.clear();
  for (const DyeDefinition& d : colors)
    if (auto dye = d.GetDye(part, type)) result.push_back(*dye);
  // Dyes equal in both order and price may come out in either sequence, since std::sort is not
  // stable.
  std::sort(result.begin(), result.end());
  return result;
}

std::optional<Dye> DyesCollection::GetById(std::uint32_t id) const {
  for (const DyeDefinition& d : colors)
    if (auto dye = d.GetDyeById(id)) return dye;
  return std::nullopt;
}

// Gives one colour for each id, in the order asked, so result[i] belongs to ids[i] even when an id
// repeats or is unknown.
std::vector<engine::Color> DyesCollection::GetColors(const std::vector<std::uint32_t>& ids) const {
  std::vector<engine::Color> out;
  for (std::uint32_t id : ids) {
    auto dye = GetById(id);
    out.push_back(dye ? dye->color : engine::Color::White());
  }
  return out;
}

std::string DecalsCollection::GetDecalShader(std::uint32_t id) const {
  const CarDecal* d = FindDecal(id);
  return d ? d->shader : std::string();
}

// The pointer aims into the decals vector and holds only until that vector changes or is
// destroyed; FindAddon works the same way.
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

// The count includes the main colour, so 3 selects decals with two colours of their own.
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

namespace {

// Names must match exactly, case included, and None cannot be authored. A value that is not a
// string throws a JSON error, which ReadCatalogue rewraps.
Parts PartOf(const json& j) {
  const std::string name = j.get<std::string>();
  if (name == "CarBody") return Parts::CarBody;
  if (name == "Wheels") return Parts::Wheels;
  if (name == "Helmet") return Parts::Helmet;
  throw CatalogueError("Unknown customization part " + name);
}

}  // namespace

Catalogue ReadCatalogue(const std::string& text) {
  Catalogue c;
  try {
    // In the loops below, at() makes a key mandatory, while value() falls back only when the key
    // is absent; a present key of the wrong type still throws.
    const json j = json::parse(text);
    for (const json& d : j.at("decals")) {
      CarDecal decal;
      decal.id = d.at("id").get<std::uint32_t>();
      decal.price = d.at("price").get<std::uint32_t>();
      const auto count = d.value("colorsCount", 1u);
      // Checked before the narrowing to uint8_t, where 257 would turn into 1 and pass.
      if (count < 1 || count > 4) throw CatalogueError("Decal " + std::to_string(decal.id) + " has " +
                                                       std::to_string(count) + " colours, not 1 to 4");
      decal.colorsCount = static_cast<std::uint8_t>(count);
      decal.part = PartOf(d.at("part"));
      decal.shader = d.value("shader", std::string("Decal_R"));
      decal.name = d.value("name", "decal " + std::to_string(decal.id));
      // Every id the catalogue sells must load a texture.
      decal.decalTexture = CustomizationDatabase::DecalPath(decal.id);
      c.decals.decals.push_back(std::move(decal));
    }
    for (const json& a : j.at("addons")) {
      Addon addon;
      addon.id = a.at("id").get<std::uint32_t>();
      addon.price = a.at("price").get<std::uint32_t>();
      addon.part = PartOf(a.at("part"));
      addon.name = a.value("name", "add-on " + std::to_string(addon.id));
      addon.texture = CustomizationDatabase::AddonPath(addon.id);
      c.decals.addons.push_back(std::move(addon));
    }
    for (const json& d : j.at("colors")) {
      DyeDefinition def;
      def.name = d.at("name").get<std::string>();
      const auto rgba = d.at("color").get<std::vector<float>>();
      // Must come before the indexing below, which would read past the end of a shorter list.
      if (rgba.size() != 4) throw CatalogueError("Colour " + def.name + " is not four numbers");
      def.color = {rgba[0], rgba[1], rgba[2], rgba[3]};
      def.order = d.value("order", 0);
      for (const json& p : d.at("pricings")) {
        DyePricing pricing;
        pricing.id = p.at("id").get<std::uint32_t>();
        pricing.part = PartOf(p.at("part"));
        const std::string type = p.at("type").get<std::string>();
        // Tested first because the next line takes anything other than Main as Additional.
        if (type != "Main" && type != "Additional") throw CatalogueError("Unknown dye type " + type);
        pricing.type = type == "Main" ? DyeTypes::Main : DyeTypes::Additional;
        pricing.price = p.at("price").get<std::uint32_t>();
        pricing.unlocked = p.value("unlocked", false);
        def.pricings.push_back(pricing);
      }
      c.dyes.colors.push_back(std::move(def));
    }
  } catch (const CatalogueError&) {
    // Without this clause the handler below would catch the error too and put its general prefix
    // before a message that already names the fault.
    throw;
  } catch (const std::exception& e) {
    // Covers JSON errors and the UnknownCustomization thrown by DecalPath and AddonPath, so
    // callers have one type to handle.
    throw CatalogueError(std::string("Invalid customization catalogue: ") + e.what());
  }
  return c;
}

// Loads on the first call and keeps the result until exit. If loading throws, the static stays
// uninitialised and the next call tries again.
const Catalogue& ShippedCatalogue() {
  static const Catalogue catalogue = [] {
    auto text = engine::LoadResourceText("catalogue/customizations.json");
    if (!text) throw CatalogueError("The customization catalogue is missing");
    return ReadCatalogue(*text);
  }();
  return catalogue;
}

}  // namespace Kestrix::Customizations
