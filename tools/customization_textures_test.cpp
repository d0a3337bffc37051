// `redirar-tool customizations textures` remakes the shipped customization textures, the
// trophy pictures and the house promotion's picture byte for byte from their description, and refuses a path that would leave the
// directory it writes under.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/test_support.h"
#include "tools/tool_test_support.h"

namespace {

namespace fs = std::filesystem;
using engine::test_support::ReadFile;
using engine::test_support::TempDir;

using tools_test::Tool;

TEST(CustomizationTextures, TheShippedPicturesAreWhatTheDescriptionPaints) {
  TempDir dir;
  const fs::path content = REDIRAR_CONTENT_DIR;
  ASSERT_EQ(Tool("customizations textures '" + (content / "Customizations/textures.json").string() + "' -o '" +
                 dir.path().string() + "'"),
            0);
  int compared = 0;
  // The customization textures, the trophies and the house promotion's picture.
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (entry.path().extension() != ".png") continue;
    const fs::path shipped = content / fs::relative(entry.path(), dir.path());
    EXPECT_EQ(ReadFile(entry.path()), ReadFile(shipped)) << shipped << " differs: run redirar-tool customizations textures";
    ++compared;
  }
  EXPECT_EQ(compared, 47);
}

TEST(CustomizationTextures, APathOutsideTheOutputIsRefused) {
  TempDir dir;
  const fs::path description = dir.path() / "d.json";
  std::ofstream(description) << R"({"size": 8, "textures": [{"path": "../escape", "layers": []}]})";
  EXPECT_EQ(Tool("customizations textures '" + description.string() + "' -o '" + (dir.path() / "out").string() + "'"), 1);
  // Seen from out, ../escape lands beside d.json, so that is where a stray picture would show up.
  EXPECT_FALSE(fs::exists(dir.path() / "escape.png"));
}

}  // namespace
