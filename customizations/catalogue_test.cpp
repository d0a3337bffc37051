/*
 * Checks the customization data from the authored text to the painted pixels. Some tests hold the
 * shipped catalogue and textures against the id tables in CustomizationDatabase, so they fail when
 * one is changed without the other. The rest use small hand-made inputs to pin down the dye order,
 * the colour slots of a skin, the loading of a skin with an unknown decal, and what the catalogue
 * reader and the texture painter refuse.
 */
#include <gtest/gtest.h>

#include <set>

#include "customizations/catalogue.h"
#include "customizations/customization_database.h"
#include "customizations/redirar_skin.h"
#include "customizations/skins_loader.h"
#include "customizations/texture_painter.h"

namespace Kestrix::Customizations {
namespace {

TEST(ShippedCatalogue, EveryItemHasATextureAndDecalsTakeTheirMaskChannels) {
  const Catalogue& c = ShippedCatalogue();
  // DecalPath throws for an id the table lacks; equal sizes cover the other direction, a table
  // entry that no row sells, as long as no id is repeated.
  EXPECT_EQ(c.decals.decals.size(), CustomizationDatabase::DecalTable().size());
  EXPECT_EQ(c.decals.addons.size(), CustomizationDatabase::AddonTable().size());
  for (const CarDecal& d : c.decals.decals) {
    const std::string path = CustomizationDatabase::DecalPath(d.id);
    // The name's suffix is the mask channels the texture uses: one decal colour each.
    std::size_t channels = 1;
    // For example redirar_decalJ_RG has two channels and so needs a colorsCount of 3, while tyreE
    // has no suffix, counts as one channel and needs 2.
    if (path.ends_with("_RGB")) channels = 3;
    else if (path.ends_with("_RG") || path.find("_RG_") != std::string::npos) channels = 2;
    EXPECT_EQ(d.colorsCount, channels + 1) << path;
    const Parts expected = path.find("CarDecals") != std::string::npos      ? Parts::CarBody
                           : path.find("HelmetDecals") != std::string::npos ? Parts::Helmet
                                                                            : Parts::Wheels;
    EXPECT_EQ(d.part, expected) << path;
  }
  // One set spans the whole palette, across parts and types, because GetById takes an id alone and
  // returns the first match: a repeated id would hide the later colour.
  std::set<std::uint32_t> ids;
  for (const DyeDefinition& def : c.dyes.colors)
    for (const DyePricing& p : def.pricings) EXPECT_TRUE(ids.insert(p.id).second) << "colour id " << p.id << " twice";
  // Every part offers a free main colour and a free decal colour, or a new player
  // could not wear any skin.
  for (Parts part : {Parts::CarBody, Parts::Wheels, Parts::Helmet})
    for (DyeTypes type : {DyeTypes::Main, DyeTypes::Additional}) {
      // GetDyes writes to the collection's scratch vector and so is not const; the shipped
      // catalogue is, hence the copy.
      auto dyes = DyesCollection(c.dyes).GetDyes(part, type);
      EXPECT_TRUE(std::any_of(dyes.begin(), dyes.end(), [](const Dye& d) { return d.price == 0; }));
    }
}

// The ids tried lie at the edges: 0 and 32 fall just outside the decals 1 to 31, and 12 just past
// add-on 11. The lookup must throw, since an empty path would pass for a real one.
TEST(Tables, UnknownIdsAreLookupFailures) {
  EXPECT_EQ(CustomizationDatabase::DecalPath(1), "Customizations/CarDecals/redirar_decalA_R");
  EXPECT_EQ(CustomizationDatabase::DecalPath(17), "Customizations/CarDecals/redirar_decalJ_RG");
  EXPECT_EQ(CustomizationDatabase::DecalPath(31), "Customizations/WheelsDecals/tyreE");
  EXPECT_EQ(CustomizationDatabase::AddonPath(11), "Customizations/WheelsAddons/tyre-add-ons");
  EXPECT_THROW(CustomizationDatabase::DecalPath(0), UnknownCustomization);
  EXPECT_THROW(CustomizationDatabase::DecalPath(32), UnknownCustomization);
  EXPECT_THROW(CustomizationDatabase::AddonPath(12), UnknownCustomization);
}

// The accepted row has neither shader nor name, so both may be left out. The refused ones have an
// id without a texture, a colour count above the main colour plus three mask channels, a part that
// does not exist, and JSON that breaks off.
TEST(Catalogue, RejectsWhatCouldNotBeDrawn) {
  const char* base = R"({"decals": [%s], "addons": [], "colors": []})";
  auto with = [&](const std::string& decal) {
    std::string text = base;
    return text.replace(text.find("%s"), 2, decal);
  };
  EXPECT_NO_THROW(ReadCatalogue(with(R"({"id": 3, "price": 5, "colorsCount": 2, "part": "CarBody"})")));
  EXPECT_THROW(ReadCatalogue(with(R"({"id": 99, "price": 5, "part": "CarBody"})")), CatalogueError);
  EXPECT_THROW(ReadCatalogue(with(R"({"id": 3, "price": 5, "colorsCount": 5, "part": "CarBody"})")), CatalogueError);
  EXPECT_THROW(ReadCatalogue(with(R"({"id": 3, "price": 5, "part": "Spoiler"})")), CatalogueError);
  EXPECT_THROW(ReadCatalogue("{"), CatalogueError);
}

// Green and blue share order 1, so green at 30 comes before blue at 90; red at 80 is cheaper than
// blue but has order 2 and comes last. Green's first pricing is for another type and must be
// passed over to reach id 14.
TEST(Dyes, ListedByOrderThenCheaperFirstAndFoundById) {
  DyesCollection dyes;
  dyes.colors = {
      {"red", {1, 0, 0, 1}, 2, {{10, Parts::CarBody, DyeTypes::Main, 80, false}}},
      {"blue", {0, 0, 1, 1}, 1, {{11, Parts::CarBody, DyeTypes::Main, 90, false}, {12, Parts::Wheels, DyeTypes::Main, 5, false}}},
      {"green", {0, 1, 0, 1}, 1, {{13, Parts::CarBody, DyeTypes::Additional, 1, false}, {14, Parts::CarBody, DyeTypes::Main, 30, false}}},
  };
  auto listed = dyes.GetDyes(Parts::CarBody, DyeTypes::Main);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].name, "green");
  EXPECT_EQ(listed[1].name, "blue");
  EXPECT_EQ(listed[2].name, "red");
  EXPECT_EQ(listed[0].id, 14u);
  EXPECT_EQ(dyes.GetDyes(Parts::Wheels, DyeTypes::Main).size(), 1u);
  EXPECT_TRUE(dyes.GetDyes(Parts::Helmet, DyeTypes::Main).empty());
  ASSERT_TRUE(dyes.GetById(12));
  EXPECT_EQ(dyes.GetById(12)->price, 5u);
  EXPECT_FALSE(dyes.GetById(99));
  // The colours come back in the order of the ids asked for, not in palette order.
  EXPECT_EQ(dyes.GetColors({13, 10}), (std::vector<engine::Color>{{0, 1, 0, 1}, {1, 0, 0, 1}}));
}

// The red component grows with the id, so dyes with different small ids also differ in colour.
Dye DyeOf(std::uint32_t id) { return {id, "c" + std::to_string(id), {id / 10.0f, 0, 0, 1}, 0, 0, false}; }
CarDecal DecalOf(std::uint32_t id, std::uint8_t colorsCount) { return {id, 0, "", "", colorsCount, Parts::CarBody, ""}; }

// The expected list is as long as the new decal's colorsCount, main colour included. In the first
// case the skin holds 1, 2, 3 and gains a fourth slot, which repeats the 3.
TEST(RedirarSkin, ChangingTheDecalKeepsAndRepeatsColours) {
  struct Case {
    const char* what;
    std::uint8_t from, to;
    std::vector<std::uint32_t> colors;  // main first
  };
  const Case cases[] = {
      {"two decal colours to three repeats the second", 3, 4, {1, 2, 3, 3}},
      {"three to one keeps the first", 4, 2, {1, 2}},
      {"to a decal without decal colours", 3, 1, {1}},
      {"from a decal without decal colours gets the main colour", 1, 3, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    RedirarSkin skin;
    skin.SetMainColor(DyeOf(1));
    skin.SetDecal(DecalOf(5, c.from));
    // `from` counts the main colour, so the loop fills one slot fewer: for 3 it sets decal slots 0
    // and 1 to ids 2 and 3, and for 1 it does not run.
    for (std::size_t i = 0; i + 1 < c.from; ++i) skin.SetDecalColor(i, DyeOf(static_cast<std::uint32_t>(i + 2)));
    skin.SetDecal(DecalOf(6, c.to));
    EXPECT_EQ(skin.GetSkin().decal, 6u) << c.what;
    EXPECT_EQ(skin.GetSkin().colors, c.colors) << c.what;
    EXPECT_EQ(skin.GetColors().size(), c.to) << c.what;
  }
}

// The decal is set first and has four colours, which gives the skin the channels Main to Tertiary.
TEST(RedirarSkin, ColourSlots) {
  RedirarSkin skin;
  skin.SetDecal(DecalOf(5, 4));
  skin.SetCarColor(CarColors::Main, DyeOf(1));
  skin.SetCarColor(CarColors::Primary, DyeOf(2));
  skin.SetCarColor(CarColors::Addons, DyeOf(9));  // no such channel: ignored
  // An empty channel reads as the nearest set one below it.
  EXPECT_EQ(skin.GetCarColor(CarColors::Tertiary)->id, 2u);
  skin.SetCarColor(CarColors::Tertiary, DyeOf(4));
  EXPECT_EQ(skin.GetCarColor(CarColors::Secondary)->id, 2u);
  EXPECT_EQ(skin.GetCarColor(CarColors::Tertiary)->id, 4u);
  // The fallback works only on reading: Secondary answered with 2 above, yet its own slot is still
  // stored as 0, the mark of an unset colour.
  EXPECT_EQ(skin.GetSkin().colors, (std::vector<std::uint32_t>{1, 2, 0, 4}));
}

// Loading must not throw for decal 99: the texture and the shader stay empty while both colours
// are still delivered.
TEST(SkinsLoader, AnIdOutsideTheTablesDrawsThePartWithoutIt) {
  Redirar::Skin skin{99, {1, 2}, 1};
  SkinTextures t = LoadSkin(skin);
  EXPECT_EQ(t.decal, nullptr);
  EXPECT_TRUE(t.shader.empty());
  EXPECT_EQ(t.colors.size(), 2u);
}

}  // namespace
}  // namespace Kestrix::Customizations

namespace Kestrix::Customizations {
namespace {

// Which mask channels a texture paints in, and whether it has see-through texels.
struct Use {
  // Channels are in the order R, G, B. Both alpha flags can be set at once, by different texels.
  bool channel[3] = {false, false, false};
  bool clear = false, opaque = false;
};
// A single texel above 128 marks its channel as used, so fainter values do not count. Alpha sets a
// flag only at exactly 0 or 255; a half-transparent texel sets neither.
Use UseOf(const Redirar::Texture& t) {
  Use u;
  for (std::size_t i = 0; i < t.rgba.size(); i += 4) {
    for (int k = 0; k < 3; ++k) u.channel[k] = u.channel[k] || t.rgba[i + static_cast<std::size_t>(k)] > 128;
    u.clear = u.clear || t.rgba[i + 3] == 0;
    u.opaque = u.opaque || t.rgba[i + 3] == 255;
  }
  return u;
}

TEST(ShippedTextures, DecalsPaintInTheirMaskChannelsAndAddOnsAreOverlays) {
  for (const auto& [id, path] : CustomizationDatabase::DecalTable()) {
    TexturePtr t = CustomizationDatabase::GetDecalTexture(id);
    // The assertion ends the whole test, not just this entry, because the next line dereferences
    // the pointer.
    ASSERT_NE(t, nullptr) << path;
    const Use use = UseOf(*t);
    const CarDecal* decal = ShippedCatalogue().decals.FindDecal(id);
    ASSERT_NE(decal, nullptr) << path;
    // Channel k is used exactly when the decal has a (k+1)th decal colour.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(use.channel[k], k + 1 < decal->colorsCount) << path << " channel " << k;
    // A decal may not have even one fully transparent texel.
    EXPECT_FALSE(use.clear) << path;
  }
  for (const auto& [id, path] : CustomizationDatabase::AddonTable()) {
    TexturePtr t = CustomizationDatabase::GetAddonTexture(id);
    ASSERT_NE(t, nullptr) << path;
    const Use use = UseOf(*t);
    // An overlay needs both kinds: clear texels that leave the paint below visible, and solid ones
    // that show the add-on itself.
    EXPECT_TRUE(use.clear && use.opaque) << path;
  }
}

// In turn: a channel other than the three mask channels, an unknown shape, an oversized default,
// broken JSON, a picture width of 4096, and a clip with two numbers instead of four.
TEST(TexturePainter, RefusesADescriptionItCannotPaint) {
  EXPECT_THROW(PaintTextures(R"({"textures": [{"path": "x", "layers": [{"channel": "A", "shape": "band", "from": 0, "to": 1}]}]})"),
               std::runtime_error);
  EXPECT_THROW(PaintTextures(R"({"textures": [{"path": "x", "layers": [{"channel": "R", "shape": "blob"}]}]})"),
               std::runtime_error);
  EXPECT_THROW(PaintTextures(R"({"size": 100000, "textures": []})"), std::runtime_error);
  EXPECT_THROW(PaintTextures("[1,"), std::runtime_error);
  EXPECT_THROW(PaintTextures(R"({"textures": [{"path": "x", "width": 4096, "layers": []}]})"), std::runtime_error);
  EXPECT_THROW(PaintTextures(R"({"textures": [{"path": "x", "kind": "addon", "layers": [{"shape": "box", "u0": 0,
      "v0": 0, "u1": 1, "v1": 1, "clip": [0, 1], "rgba": [1, 1, 1, 1]}]}]})"),
               std::runtime_error);
}

// The picture's own width and height win over the general size of 16. The clip keeps the part from
// u 0.5 to 1, which is x from 100 up.
TEST(TexturePainter, APictureHasItsOwnSizeRoundCirclesAndClippedLayers) {
  // A wide picture: a circle in the middle, its left half cut away.
  const auto painted = PaintTextures(R"({"size": 16, "textures": [{"path": "p", "kind": "addon", "width": 200,
      "height": 100, "layers": [{"shape": "circle", "u": 0.5, "v": 0.5, "r": 0.4, "clip": [0.5, 0, 1, 1],
      "rgba": [1, 0, 0, 1]}]}]})");
  ASSERT_EQ(painted.size(), 1u);
  const Redirar::Texture& t = painted[0].texture;
  ASSERT_EQ(t.width, 200);
  ASSERT_EQ(t.height, 100);
  // Texels lie row by row, four bytes each, with alpha as the last.
  auto alpha = [&](int x, int y) { return t.rgba[(static_cast<std::size_t>(y) * 200 + static_cast<std::size_t>(x)) * 4 + 3]; };
  // Round: 40 pixels (0.4 of the height) from the middle both across and down, not 80 across.
  EXPECT_EQ(alpha(100 + 30, 50), 255);
  // 50 pixels out is beyond the radius of 40, but would be inside if the radius were taken from
  // the width.
  EXPECT_EQ(alpha(100 + 50, 50), 0);
  // The column is 110 rather than 100 to stay clear of the clip's edge. This point is about 32
  // pixels from the middle, the next one about 49.
  EXPECT_EQ(alpha(110, 50 + 30), 255);
  EXPECT_EQ(alpha(110, 50 + 48), 0);
  // Only 20 pixels from the middle, so it is the clip and not the circle that empties it.
  EXPECT_EQ(alpha(100 - 20, 50), 0) << "the clipped half";
}

}  // namespace
}  // namespace Kestrix::Customizations
