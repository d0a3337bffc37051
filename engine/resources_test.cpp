/*
 * Tests resource lookup against a small content directory built anew for each test and selected
 * through the environment variable. The cases cover exact and extensionless names, sorted
 * listings, and names that try to climb out of the directory.
 */
#include "engine/resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using test_support::ScopedEnv;
using test_support::TempDir;
using test_support::WriteFile;

class ResourcesTest : public ::testing::Test {
 protected:
  // root_ must stay declared before env_: members are initialised in declaration order, and env_
  // takes its value from root_.
  ResourcesTest() : env_("REDIRAR_CONTENT_DIR", (root_ / "content").string()) {
    // Sits beside content, so a path that did escape would find a real file and fail the test.
    WriteFile(root_ / "secret.txt", "outside");
    WriteFile(root_ / "content" / "Shadows" / "track-1_gold.ghost", std::string("KX\0\xff", 4));
    WriteFile(root_ / "content" / "Shadows" / "notes.txt", "n");
    WriteFile(root_ / "content" / "Customizations" / "CarDecals" / "redirar_decalA_R.png", "png");
    WriteFile(root_ / "content" / "Hints" / "b.txt", "second");
    WriteFile(root_ / "content" / "Hints" / "a.txt", "first");
    // A subfolder next to the two hint files, which a listing must leave out.
    std::filesystem::create_directories(root_ / "content" / "Hints" / "folder");
  }
  TempDir root_;
  ScopedEnv env_;
};

TEST_F(ResourcesTest, LoadsTextBytesAndNamesWithoutExtension) {
  EXPECT_EQ(ContentDirectory(), root_ / "content");
  EXPECT_EQ(LoadResourceText("Hints/a.txt"), "first");
  EXPECT_EQ(LoadResourceBytes("Shadows/track-1_gold.ghost"), (std::vector<std::uint8_t>{'K', 'X', 0, 0xff}));
  EXPECT_EQ(LoadResourceText("Customizations/CarDecals/redirar_decalA_R"), "png");
  EXPECT_EQ(LoadResourceText("Hints/missing.txt"), std::nullopt);
  EXPECT_EQ(LoadResourceText("Hints"), std::nullopt);  // a folder is not a resource
}

TEST_F(ResourcesTest, ListsTheFilesOfAFolderInOrder) {
  EXPECT_THAT(ListResources("Hints"), ElementsAre("Hints/a.txt", "Hints/b.txt"));
  EXPECT_TRUE(ListResources("Nowhere").empty());
}

TEST_F(ResourcesTest, PathsCannotLeaveTheContentDirectory) {
  const std::string absolute = (root_ / "secret.txt").string();
  // "../secret" has no extension, so it also covers the search by stem, which would otherwise
  // match secret.txt.
  for (const std::string path : {"../secret.txt", "Shadows/../../secret.txt", "Shadows/../..", "..", "/etc/passwd",
                                 absolute.c_str(), "Shadows\\..\\..\\secret.txt", "../secret"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ResolveResource(path), std::nullopt);
    EXPECT_EQ(LoadResourceText(path), std::nullopt);
  }
  EXPECT_TRUE(ListResources("..").empty());
  EXPECT_TRUE(ListResources("/").empty());
  // The length 29 is 11 for "Hints/a.txt", 1 for the NUL and 17 for the rest, so the whole string
  // reaches the check instead of ending at the NUL.
  EXPECT_EQ(LoadResourceText(std::string("Hints/a.txt\0/../../secret.txt", 29)), std::nullopt);
}

}  // namespace
}  // namespace engine
