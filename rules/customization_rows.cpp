/*
 * Turns the customization catalogue's JSON into typed rows of decals, add-ons and colours.
 * CustomizationRowsOf walks the three lists in turn and throws at the first fault, so a caller
 * gets a full set of rows or none. ReadCustomizationRows runs it inside ReadCatalogueFile, so a
 * fault comes out with the file's name on it.
 */
#include "rules/customization_rows.h"

#include <algorithm>

#include "rules/catalogue_file.h"

namespace Redirar::Rules {

using nlohmann::json;

namespace {

// Names match exactly, case included. "None" is refused like an unknown name, and a number fails
// in get with a JSON type error, so no row read here carries CustomizationPart::None.
CustomizationPart PartOf(const json& j) {
  const std::string name = j.get<std::string>();
  if (name == "CarBody") return CustomizationPart::CarBody;
  if (name == "Wheels") return CustomizationPart::Wheels;
  if (name == "Helmet") return CustomizationPart::Helmet;
  throw std::invalid_argument("Unknown customization part " + name);
}

DyeType DyeTypeOf(const json& j) {
  const std::string name = j.get<std::string>();
  if (name == "Main") return DyeType::Main;
  if (name == "Additional") return DyeType::Additional;
  throw std::invalid_argument("Unknown dye type " + name);
}

}  // namespace

CustomizationRows CustomizationRowsOf(const json& j) {
  CustomizationRows rows;
  for (const json& d : RowsOf(j, "decals")) {
    DecalRow decal;
    decal.id = UnsignedAt(d, "id");
    decal.price = UnsignedAt(d, "price");
    // Kept in 32 bits until the range is checked: narrowed to 8 bits first, 257 would become 1 and
    // pass.
    const std::uint32_t count = UnsignedOr(d, "colorsCount", 1);
    if (count < 1 || count > 4)
      throw std::invalid_argument("Decal " + std::to_string(decal.id) + " has " + std::to_string(count) +
                                  " colours, not 1 to 4");
    decal.colorsCount = static_cast<std::uint8_t>(count);
    decal.part = PartOf(d.at("part"));
    decal.shader = d.value("shader", std::string("Decal_R"));
    decal.name = d.value("name", std::string());
    rows.decals.push_back(std::move(decal));
  }
  for (const json& a : RowsOf(j, "addons"))
    rows.addons.push_back({UnsignedAt(a, "id"), UnsignedAt(a, "price"), PartOf(a.at("part")), a.value("name", std::string())});
  for (const json& c : RowsOf(j, "colors")) {
    ColorRow color;
    color.name = c.at("name").get<std::string>();
    const auto rgba = c.at("color").get<std::vector<float>>();
    // Must come before the copy, since color.rgba has room for exactly four floats.
    if (rgba.size() != 4) throw std::invalid_argument("Colour " + color.name + " is not four numbers");
    std::copy(rgba.begin(), rgba.end(), color.rgba.begin());
    color.order = c.value("order", 0);
    for (const json& p : RowsOf(c, "pricings"))
      color.pricings.push_back({UnsignedAt(p, "id"), PartOf(p.at("part")), DyeTypeOf(p.at("type")), UnsignedAt(p, "price"),
                                p.value("unlocked", false)});
    rows.colors.push_back(std::move(color));
  }
  return rows;
}

CustomizationRows ReadCustomizationRows(const std::filesystem::path& file) {
  return ReadCatalogueFile(file, [](const json& document) { return CustomizationRowsOf(document); });
}

}  // namespace Redirar::Rules
