// `redirar-tool ghost compare` through the built binary: two shipped trophy ghosts, one
// of them exported to a ghost file so the track must come from the laps themselves.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <vector>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "engine/test_support.h"

namespace {

using engine::test_support::ReadFile;
using engine::test_support::TempDir;
namespace fs = std::filesystem;

// What one run of the tool left behind. `status` is its exit code, or -1 when the shell did not
// exit normally, so a crash there cannot pass for exit code 1.
struct Ran {
  int status = 0;
  std::string out, err;
};

// Both streams go to fixed names in `dir`, so a second call with the same `dir` overwrites the
// first one's files; the text is read back before returning. `arguments` reaches the shell as it
// stands, so callers quote their own paths.
Ran Tool(const std::string& arguments, const TempDir& dir) {
  const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  const std::string command = "'" + std::string(REDIRAR_TOOL_BINARY) + "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

// The scene names both the folder and the file: track-03 and bronze give
// Shadows/track-03/track-03-bronze.dat. The result is already quoted for the shell.
std::string Shadow(const std::string& scene, const std::string& trophy) {
  return "'" + (fs::path(REDIRAR_CONTENT_DIR) / "Shadows" / scene / (scene + "-" + trophy + ".dat")).string() + "'";
}

TEST(GhostCompare, PrintsTheLossesAndWritesThePictureAndThePoints) {
  TempDir dir;
  ASSERT_EQ(Tool("ghost export " + Shadow("track-03", "bronze") + " -o '" + (dir / "bronze.kxt").string() + "'", dir).status, 0);
  const Ran run = Tool("ghost compare '" + (dir / "bronze.kxt").string() + "' " + Shadow("track-03", "platinum") + " -o '" +
                           (dir / "cmp.png").string() + "' --csv '" + (dir / "cmp.csv").string() + "'",
                       dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // Bronze 1:28.197 against platinum 1:13.260, the trophy times.
  EXPECT_EQ(run.out.rfind("track-03: bronze 01:28.197 against platinum 01:13.260: +14.937 s\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("The corners that cost the most:\n1. Corner at "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n3. Corner at "), std::string::npos) << run.out;

  std::istringstream csv(ReadFile(dir / "cmp.csv"));
  std::string line, last;
  std::getline(csv, line);
  EXPECT_EQ(line.rfind("distance_m,difference_s,", 0), 0u);
  int rows = 0;
  while (std::getline(csv, line)) ++rows, last = line;
  EXPECT_GT(rows, 1000);
  // The last row holds the difference at the end of the lap, which has to match the printed one:
  // 88.197 - 73.260 = 14.937.
  EXPECT_NE(last.find(",14.937"), std::string::npos) << last;

  int width = 0, height = 0, channels = 0;
  // Asking for 3 channels makes pixel i start at byte i * 3 whatever the file stores; `channels`
  // receives the file's own count.
  unsigned char* pixels = stbi_load((dir / "cmp.png").string().c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 1600);
  EXPECT_EQ(height, 900);
  int red = 0;
  for (int i = 0; i < width * height; ++i) red += pixels[i * 3] > 200 && pixels[i * 3 + 1] < 100 && pixels[i * 3 + 2] < 100;
  // Where the game shows its Continue button, bottom right, the picture has the page's
  // background: a file has nothing to press.
  auto at = [&](int x, int y) { return std::vector<unsigned char>(pixels + 3 * (y * width + x), pixels + 3 * (y * width + x) + 3); };
  EXPECT_EQ(at(1425, 818), at(1425, 890));
  EXPECT_EQ(at(1330, 818), at(1425, 890));
  stbi_image_free(pixels);
  // One pixel in a hundred, 14400 of the 1440000, has to be clearly red.
  EXPECT_GT(red, width * height / 100);
}

TEST(GhostCompare, LapsOfTwoTracksAreRefused) {
  TempDir dir;
  const Ran run = Tool("ghost compare " + Shadow("track-03", "gold") + " " + Shadow("track-01", "gold"), dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("is not a lap of track-03"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir / "cmp.png"));
}

}  // namespace
