// `redirar-tool flags` remakes the shipped flags byte for byte from their description,
// paints one for every country of the nationality catalogue, and refuses a description
// it cannot paint without writing anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/test_support.h"
#include "tools/tool_test_support.h"

#include <stb_image.h>

#include <cstring>

namespace {

namespace fs = std::filesystem;
using engine::test_support::ReadFile;
using engine::test_support::TempDir;
using tools_test::Tool;

TEST(Flags, TheShippedFlagsAreWhatTheDescriptionPaintsOneForEveryCountry) {
  TempDir dir;
  const fs::path content = REDIRAR_CONTENT_DIR;
  // Paints into a temporary directory, so the shipped files are only read. ASSERT stops here on
  // failure, since the loop below needs the painted directory.
  ASSERT_EQ(Tool("flags '" + (content / "Flags/flags.json").string() + "' -o '" + dir.path().string() + "'"), 0);
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(dir.path() / "Flags")) {
    const fs::path shipped = content / "Flags" / entry.path().filename();
    EXPECT_EQ(ReadFile(entry.path()), ReadFile(shipped)) << shipped << " differs: run redirar-tool flags";
    ++compared;
  }
  const auto catalogue = nlohmann::json::parse(ReadFile(content / "catalogue/nationalities.json"));
  std::vector<std::string> flags{catalogue["blankNationalityFlag"].get<std::string>()};
  for (const auto& n : catalogue["nationalities"]) flags.push_back(n["flag"].get<std::string>());
  // The list holds the blank flag plus one per nationality, so this fails when the description
  // paints too few or too many. Two nationalities sharing a flag would also break it, as the list
  // keeps duplicates.
  EXPECT_EQ(compared, static_cast<int>(flags.size()));
  for (const std::string& flag : flags) {
    const std::string bytes = ReadFile(content / (flag + ".png"));
    int width = 0, height = 0, channels = 0;
    // Asking for 4 channels gives RGBA whatever the PNG holds, which the 4-byte steps of the
    // colour test rely on.
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << flag << " is no picture";
    EXPECT_EQ(width, 60) << flag;
    EXPECT_EQ(height, 40) << flag;
    // A flag has at least two colours (the blank one: its frame and its clear middle).
    bool twoColours = false;
    for (int i = 1; i < width * height && !twoColours; ++i)
      twoColours = std::memcmp(pixels, pixels + 4 * i, 4) != 0;
    EXPECT_TRUE(twoColours) << flag;
    stbi_image_free(pixels);
  }
}

TEST(Flags, ADescriptionWithAFaultWritesNothing) {
  TempDir dir;
  const fs::path description = dir.path() / "d.json";
  // The faults are a colour that is not hex, an unknown shape, a path that leaves the output
  // directory and a size above 512. PaintFlags rejects three of them but does not look at the
  // path, so that refusal has to come after painting.
  for (const char* text :
       {R"({"size": [6, 4], "flags": [{"path": "Flags/aa", "shapes": [{"rect": [0, 0, 1, 1], "color": "red"}]}]})",
        R"({"size": [6, 4], "flags": [{"path": "Flags/aa", "shapes": [{"hexagon": 1, "color": "#ffffff"}]}]})",
        R"({"size": [6, 4], "flags": [{"path": "../escape", "shapes": [{"rect": [0, 0, 1, 1], "color": "#ffffff"}]}]})",
        R"({"size": [9000, 4], "flags": []})"}) {
    // The temporary stream closes at the end of the statement, so the tool reads a complete file,
    // and each round replaces the last text.
    std::ofstream(description) << text;
    EXPECT_EQ(Tool("flags '" + description.string() + "' -o '" + (dir.path() / "out").string() + "'"), 1) << text;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "Flags" / "aa.png"));
  // Seen from out, ../escape names a file beside out, so this is where it would land.
  EXPECT_FALSE(fs::exists(dir.path() / "escape.png"));
}

}  // namespace
