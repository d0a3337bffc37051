#pragma once
// The rows of the customization catalogue (content/catalogue/customizations.json):
// decals, add-ons and the paint palette for the car body, the wheels and the helmet,
// with their prices. The game draws and offers them; the server sells them and checks
// the skins players wear against them, so both read them here.
#include <array>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Redirar::Rules {

// None is no part; an item always names one of the other three.
enum class CustomizationPart : std::int32_t { None = 0, CarBody = 1, Wheels = 2, Helmet = 3 };
enum class DyeType : std::int32_t { Main = 0, Additional = 1 };

struct DecalRow {
  std::uint32_t id = 0;
  std::uint32_t price = 0;
  std::uint8_t colorsCount = 1;  // 1 to 4, the main colour included
  CustomizationPart part = CustomizationPart::None;
  std::string shader;  // which decal program draws it; "Decal_R" when not given
  std::string name;    // may be empty
};

struct AddonRow {
  std::uint32_t id = 0;
  std::uint32_t price = 0;
  CustomizationPart part = CustomizationPart::None;
  std::string name;  // may be empty
};

struct DyePricingRow {
  std::uint32_t id = 0;
  CustomizationPart part = CustomizationPart::None;
  DyeType type = DyeType::Main;
  std::uint32_t price = 0;
  bool unlocked = false;  // owned by every player from the start
};

// One colour of the palette, priced per part and use.
struct ColorRow {
  std::string name;
  std::array<float, 4> rgba{};
  std::int32_t order = 0;
  std::vector<DyePricingRow> pricings;
};

struct CustomizationRows {
  std::vector<DecalRow> decals;
  std::vector<AddonRow> addons;
  std::vector<ColorRow> colors;
};

// Parts and dye types are written by name ("CarBody", "Main"). Throws
// std::invalid_argument or a JSON error naming the fault.
CustomizationRows CustomizationRowsOf(const nlohmann::json& document);
// Throws CatalogueError naming the file.
CustomizationRows ReadCustomizationRows(const std::filesystem::path& file);

}  // namespace Redirar::Rules
