// The windowed game under a virtual X server with Mesa's software renderer: a race on a
// shipped track driven for 400 frames by scripted keys (a new player: the first-lap tutorial is read first), and the picture it ends on.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WindowSmoke, DrivesAShippedTrackAndSavesAPictureOfIt) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is missing: install xvfb and xauth (scripts/bootstrap) to run the windowed smoke test";
  const std::filesystem::path dir = std::filesystem::path(REDIRAR_TEST_BINARY_DIR) / "window_smoke";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path picture = dir / "track-01.png", log = dir / "game.log";
  // No leak report from the X and Mesa libraries of the child: they keep their caches to the end.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" +
                              std::string(REDIRAR_GAME_BINARY) + "' --track 01 --driver script --frames 400 --seed 7" +
                              " --data-dir '" + (dir / "data").string() + "' --screenshot '" + picture.string() +
                              "' > '" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = ReadAll(log);
  ASSERT_EQ(status, 0) << output;

  // The scripted keys drove the car away from the grid once the lights were out.
  std::smatch moved;
  ASSERT_TRUE(std::regex_search(output, moved, std::regex("400 frames; the car moved ([0-9.]+) m from the grid\n")))
      << output;
  EXPECT_GT(std::stof(moved[1]), 5.0f) << output;

  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(picture.string().c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr) << "no picture at " << picture;
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  std::map<std::uint32_t, int> colours;
  const int count = width * height;
  for (int i = 0; i < count; ++i)
    ++colours[(std::uint32_t{pixels[i * 3]} << 16) | (std::uint32_t{pixels[i * 3 + 1]} << 8) | pixels[i * 3 + 2]];
  stbi_image_free(pixels);
  int commonest = 0;
  for (const auto& [colour, n] : colours) commonest = std::max(commonest, n);
  // Sky, road, grass, barriers, the car, the HUD and lit shading give many colours; a
  // blank or cleared frame gives one or two.
  EXPECT_GT(colours.size(), 50u);
  EXPECT_LT(commonest, count * 7 / 10) << "one colour covers most of the picture";
}

// The shipped content at `dir`/content as links, but for `file` of `folder`, which is
// left out, or holds `text` when given.
std::filesystem::path ContentWithout(const std::filesystem::path& dir, const std::string& folder, const std::string& file,
                                     const char* text) {
  namespace fs = std::filesystem;
  const fs::path content = std::getenv("REDIRAR_CONTENT_DIR");
  fs::remove_all(dir);
  fs::create_directories(dir / "content" / folder);
  for (const auto& entry : fs::directory_iterator(content))
    if (entry.path().filename() != folder) fs::create_directory_symlink(entry.path(), dir / "content" / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(content / folder))
    if (entry.path().filename() != file) fs::create_symlink(entry.path(), dir / "content" / folder / entry.path().filename());
  if (text) std::ofstream(dir / "content" / folder / file) << text;
  return dir / "content";
}

// The windowed game on `content`, `args` after the program name, its output in `log`.
int RunOnContent(const std::filesystem::path& content, const std::string& args, const std::filesystem::path& dir,
                 const std::filesystem::path& picture, const std::filesystem::path& log) {
  const std::string command = "REDIRAR_CONTENT_DIR='" + content.string() +
                              "' ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" +
                              std::string(REDIRAR_GAME_BINARY) + "' " + args + " --frames 30 --data-dir '" +
                              (dir / "data").string() + "' --screenshot '" + picture.string() + "' > '" +
                              log.string() + "' 2>&1";
  return std::system(command.c_str());
}

// A model file that is missing or broken stops the windowed game at once with a line
// that names the file and the fault, before a frame is drawn, in the menus as in a race.
TEST(WindowSmoke, AMissingOrBrokenModelStopsTheGameNamingIt) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is missing";
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(REDIRAR_TEST_BINARY_DIR) / "window_models";
  struct Case {
    const char* model;
    const char* text;  // nullptr: the file is left out
    const char* scene;
    const char* says;
  } cases[] = {
      {"car.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"buffers\": [{\"byteLength\": 9}]}", "--track 01",
       "Invalid model models/car.gltf: "},
      {"tree.gltf", nullptr, "--scene demo", "Missing model models/tree.gltf"},
  };
  for (const Case& c : cases) {
    const fs::path content = ContentWithout(dir, "models", c.model, c.text);
    const fs::path picture = dir / "picture.png", log = dir / "game.log";
    const int status = RunOnContent(content, c.scene, dir, picture, log);
    const std::string output = ReadAll(log);
    EXPECT_NE(status, 0) << c.model << "\n" << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << c.model << "\n" << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << c.model << "\n" << output;
    EXPECT_FALSE(fs::exists(picture)) << c.model;
  }
}

// So does a shader file that is missing: the window cannot draw the scene without it.
TEST(WindowSmoke, AMissingShaderStopsTheGameNamingIt) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is missing";
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(REDIRAR_TEST_BINARY_DIR) / "window_shaders";
  for (const auto& [shader, scene] : {std::pair{"scene.frag", "--track 01"}, std::pair{"scene.vert", "--scene demo"}}) {
    const fs::path content = ContentWithout(dir, "shaders", shader, nullptr);
    const fs::path picture = dir / "picture.png", log = dir / "game.log";
    const int status = RunOnContent(content, scene, dir, picture, log);
    const std::string output = ReadAll(log);
    EXPECT_NE(status, 0) << shader << "\n" << output;
    EXPECT_NE(output.find(std::string("Missing shader shaders/") + shader), std::string::npos) << shader << "\n" << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << shader << "\n" << output;
    EXPECT_FALSE(fs::exists(picture)) << shader;
  }
}

// Colours in a picture and the share of the commonest one; `at` gets the pixel there.
std::pair<std::size_t, double> Colours(const std::filesystem::path& picture, int& width, int& height,
                                       std::array<int, 3>* at = nullptr, int x = 0, int y = 0) {
  int channels = 0;
  unsigned char* pixels = stbi_load(picture.string().c_str(), &width, &height, &channels, 3);
  if (!pixels) return {0, 1.0};
  std::map<std::uint32_t, int> colours;
  const int count = width * height;
  for (int i = 0; i < count; ++i)
    ++colours[(std::uint32_t{pixels[i * 3]} << 16) | (std::uint32_t{pixels[i * 3 + 1]} << 8) | pixels[i * 3 + 2]];
  if (at && x < width && y < height)
    for (int c = 0; c < 3; ++c) (*at)[static_cast<std::size_t>(c)] = pixels[(y * width + x) * 3 + c];
  stbi_image_free(pixels);
  int commonest = 0;
  for (const auto& [colour, n] : colours) commonest = std::max(commonest, n);
  return {colours.size(), static_cast<double>(commonest) / count};
}

// A player who starts the game with nothing on the command line is in the main menu.
TEST(WindowSmoke, AStartWithNoArgumentsOpensTheMainMenu) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is missing";
  const std::filesystem::path dir = std::filesystem::path(REDIRAR_TEST_BINARY_DIR) / "window_first";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path log = dir / "game.log", picture = dir / "first.png";
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" +
                              std::string(REDIRAR_GAME_BINARY) + "' --graphics high --frames 30 --screenshot '" +
                              picture.string() +
                              "' --data-dir '" + (dir / "data").string() + "' > '" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = ReadAll(log);
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("Running headless"), std::string::npos) << output;
  int width = 0, height = 0;
  std::array<int, 3> race{};
  Colours(picture, width, height, &race, 300, 300);
  // The big orange Race tile at the top left of the menu.
  EXPECT_GT(race[0], 150) << "r " << race[0] << " g " << race[1] << " b " << race[2];
  EXPECT_LT(race[1], 110);
  EXPECT_LT(race[2], 80);
}

TEST(WindowSmoke, TheScriptedPlayerPicturesTheMainMenuATrackListAndATrackDetail) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is missing: install xvfb and xauth (scripts/bootstrap)";
  const std::filesystem::path dir = std::filesystem::path(REDIRAR_TEST_BINARY_DIR) / "menu_pictures";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path log = dir / "game.log";
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" +
                              std::string(REDIRAR_GAME_BINARY) + "' --autoplay 1 --autoplay-until Track --screenshots '" +
                              dir.string() + "' --data-dir '" + (dir / "data").string() + "' > '" + log.string() +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = ReadAll(log);
  ASSERT_EQ(status, 0) << output;
  for (const std::string screen : {"MainMenu", "Race", "Tracks", "Track"}) {
    EXPECT_NE(output.find("screen: " + screen + "\n"), std::string::npos) << output;
    int width = 0, height = 0;
    const auto [colours, commonest] = Colours(dir / (screen + ".png"), width, height);
    EXPECT_EQ(width, 1280) << screen;
    EXPECT_EQ(height, 720) << screen;
    // Panels, tiles, outlines and antialiased text: many colours, no one of them the
    // whole picture (a blank frame is one colour, a frame without its UI a couple).
    EXPECT_GT(colours, 60u) << screen;
    EXPECT_LT(commonest, 0.75) << screen;
  }
  // The first launch measured the frame rate and the main menu chose a preset from it,
  // storing both; a slow machine's low-settings popup was answered on the way.
  std::string benchmarks;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "data"))
    if (entry.path().filename() == "benchmarks.dat") benchmarks = ReadAll(entry.path());
  const std::regex stored(R"re("performance":([1-9][0-9]*),"preset":([123]))re");
  EXPECT_TRUE(std::regex_search(benchmarks, stored)) << benchmarks;
}

// A new player on the sloped grid of track 08 at a real keyboard: key presses go through
// the X server to the window. Return answers the first-lap tutorial; once the lights are
// out, the up arrow drives the car away.
TEST(WindowSmoke, RealKeyPressesDriveTheCarAwayFromASlopedGrid) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is missing";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xdotool is missing: install it (scripts/bootstrap) to press real keys in the window";
  const std::filesystem::path dir = std::filesystem::path(REDIRAR_TEST_BINARY_DIR) / "window_keys";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path script = dir / "keys.sh", log = dir / "game.log", picture = dir / "track-08.png";
  std::ofstream(script) << "ASAN_OPTIONS=detect_leaks=0 '" << REDIRAR_GAME_BINARY
                        << "' --track 08 --driver player --frames 900 --seed 3 --data-dir '" << (dir / "data").string()
                        << "' --screenshot '" << picture.string() << "' > '" << log.string() << "' 2>&1 &\n"
                        << "game=$!\n"
                        << "window=$(xdotool search --sync --name Redirar | head -1)\n"
                        << "xdotool windowfocus --sync \"$window\"\n"
                        // The throttle goes down once the lights are out: a loaded machine may
                        // take longer than any fixed wait to get through the first-lap pages,
                        // and a throttle held over the lights is a false start every time.
                        << "until grep -q 'Lights out' '" << log.string() << "' || ! kill -0 \"$game\" 2>/dev/null; do\n"
                        << "  xdotool key Return; sleep 0.3\n"
                        << "done\n"
                        << "xdotool keydown Up\n"
                        // A loaded machine may take many seconds to show the popups, so Return
                        // goes on being pressed for as long as the game runs, not for a fixed while.
                        << "while kill -0 \"$game\" 2>/dev/null; do xdotool key Return; sleep 0.5; done\n"
                        << "wait $game; status=$?\n"
                        << "xdotool keyup Up\n"
                        << "exit $status\n";
  const std::string command = "xvfb-run -a -s '-screen 0 1280x720x24' bash '" + script.string() + "'";
  const int status = std::system(command.c_str());
  const std::string output = ReadAll(log);
  ASSERT_EQ(status, 0) << output;
  std::smatch moved;
  ASSERT_TRUE(std::regex_search(output, moved, std::regex("900 frames; the car moved ([0-9.]+) m from the grid\n")))
      << output;
  EXPECT_GT(std::stof(moved[1]), 5.0f) << output;
}

// Real key taps and clicks through the X server, each pressed and let go faster than a
// frame of the software renderer: every Escape pauses the race and every click on
// Resume resumes it, none lost. The log says each change.
TEST(WindowSmoke, QuickKeyTapsAndClicksAreNeverLost) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is missing";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  const std::filesystem::path dir = std::filesystem::path(REDIRAR_TEST_BINARY_DIR) / "window_taps";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path script = dir / "taps.sh", log = dir / "game.log";
  std::ofstream(script) << "ASAN_OPTIONS=detect_leaks=0 '" << REDIRAR_GAME_BINARY
                        << "' --track 01 --driver player --seed 3 --data-dir '" << (dir / "data").string() << "' > '"
                        << log.string() << "' 2>&1 &\n"
                        << "game=$!\n"
                        // Waits (up to a minute: a loaded machine draws slowly) for $1 lines saying $2.
                        << "said() { for i in $(seq 600); do [ \"$(grep -c \"$2\" '" << log.string()
                        << "')\" -ge \"$1\" ] && return 0; kill -0 $game 2>/dev/null || return 1; sleep 0.1; done; return 1; }\n"
                        << "window=$(xdotool search --sync --name Redirar | head -1)\n"
                        << "xdotool windowfocus --sync \"$window\"\n"
                        // The first-lap pages answer Return; they are done once the lights go out.
                        << "until grep -q 'Lights out' '" << log.string() << "' || ! kill -0 $game 2>/dev/null; do\n"
                        << "  xdotool key Return; sleep 0.3\n"
                        << "done\n"
                        << "status=0\n"
                        << "for n in 1 2 3; do\n"
                        << "  xdotool key Escape\n"
                        << "  said $n 'Race paused' || { echo \"tap $n of Escape lost\"; status=1; break; }\n"
                        // Resume, as the pause menu lays it out in a 1280 x 720 window.
                        << "  xdotool mousemove --window \"$window\" 385 260 click 1\n"
                        << "  said $n 'Race resumed' || { echo \"click $n on Resume lost\"; status=1; break; }\n"
                        << "done\n"
                        << "kill $game; wait $game\n"
                        << "exit $status\n";
  const std::string command = "xvfb-run -a -s '-screen 0 1280x720x24' bash '" + script.string() + "' > '" +
                              (dir / "taps.log").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << ReadAll(dir / "taps.log") << ReadAll(log);
}

TEST(WindowSmoke, ADisplayThatCannotBeOpenedFallsBackToHeadless) {
  const std::filesystem::path dir = std::filesystem::path(REDIRAR_TEST_BINARY_DIR) / "window_fallback";
  std::filesystem::create_directories(dir);
  const std::filesystem::path log = dir / "game.log";
  // A display name that no server answers: SDL finds only its offscreen driver. SDL's
  // D-Bus connection is never freed, hence no leak report from the child.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 DISPLAY=:4711 WAYLAND_DISPLAY= '" + std::string(REDIRAR_GAME_BINARY) +
                              "' --scene demo --frames 5 --data-dir '" + (dir / "data").string() + "' > '" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = ReadAll(log);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("Running headless: no window could be opened"), std::string::npos) << output;
}

}  // namespace

// Two looks on the same drive: the car region of the pictures shows each look's paint
// (counted by colour, since a window's frames follow the wall clock and the two cars
// need not stand on the same spot of the track).
TEST(WindowSmoke, TheCarWearsItsSkin) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is missing";
  const std::filesystem::path dir = std::filesystem::path(REDIRAR_TEST_BINARY_DIR) / "window_skins";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto race = [&](const std::string& name, const std::string& skin) {
    const std::filesystem::path picture = dir / (name + ".png"), log = dir / (name + ".log");
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" +
                                std::string(REDIRAR_GAME_BINARY) + "' --track 01 --driver script --frames 150 --seed 7" +
                                " --camera 4 --car-skin " + skin + " --data-dir '" + (dir / ("data-" + name)).string() +
                                "' --screenshot '" + picture.string() + "' > '" + log.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadAll(log);
    return picture;
  };
  struct Paint {
    int white = 0, red = 0;
  };
  // The follow camera keeps the car in the middle of the lower half.
  auto paintOf = [](const std::filesystem::path& picture) {
    int w = 0, h = 0, channels = 0;
    unsigned char* p = stbi_load(picture.string().c_str(), &w, &h, &channels, 3);
    Paint paint;
    if (!p) return paint;
    for (int y = h * 47 / 100; y < h * 62 / 100; ++y)
      for (int x = w * 45 / 100; x < w * 55 / 100; ++x) {
        const unsigned char* c = p + (y * w + x) * 3;
        if (c[0] > 190 && c[1] > 190 && c[2] > 190) ++paint.white;
        if (c[0] > 120 && c[1] < 60 && c[2] < 60) ++paint.red;
      }
    stbi_image_free(p);
    return paint;
  };
  // White with a black centre stripe; red with the three-colour chevrons and an add-on.
  // The car fills about 1 500 pixels of the region; how many depends on where the wall
  // clock left it and how the sun lights it, so the bounds leave room for that.
  const Paint white = paintOf(race("stripe", "1:1,14:1")), red = paintOf(race("chevrons", "20:5,14,2,6:2"));
  EXPECT_GT(white.white, 900);
  EXPECT_LT(white.red, 100);
  EXPECT_GT(red.red, 900);
  EXPECT_LT(red.white, white.white);
}

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// A race at one preset, `frames` frames of a fixed 1/60 s in: the same moment whatever the machine.
Picture RaceAtPreset(const std::string& preset, const std::string& track, int frames) {
  const std::filesystem::path dir = std::filesystem::path(REDIRAR_TEST_BINARY_DIR) / ("window_preset_" + preset + track);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path picture = dir / "race.png", log = dir / "game.log";
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' '" +
                              std::string(REDIRAR_GAME_BINARY) + "' --track " + track +
                              " --driver autopilot --seed 3 --camera 4 --dt 0.0166667 --window-size 640 360 --frames " + std::to_string(frames) +
                              " --graphics " + preset + " --data-dir '" + (dir / "data").string() + "' --screenshot '" +
                              picture.string() + "' > '" + log.string() + "' 2>&1";
  Picture p;
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << ReadAll(log);
    return p;
  }
  int channels = 0;
  unsigned char* pixels = stbi_load(picture.string().c_str(), &p.width, &p.height, &channels, 3);
  if (!pixels) {
    ADD_FAILURE() << "no picture at " << picture;
    return p;
  }
  p.rgb.assign(pixels, pixels + static_cast<std::size_t>(p.width) * p.height * 3);
  stbi_image_free(pixels);
  return p;
}

// How many distinct colours, and the share of the commonest.
std::pair<std::size_t, double> Spread(const Picture& p) {
  std::map<std::uint32_t, int> colours;
  const std::size_t count = p.rgb.size() / 3;
  for (std::size_t i = 0; i < count; ++i)
    ++colours[(std::uint32_t{p.rgb[i * 3]} << 16) | (std::uint32_t{p.rgb[i * 3 + 1]} << 8) | p.rgb[i * 3 + 2]];
  int commonest = 0;
  for (const auto& [colour, n] : colours) commonest = std::max(commonest, n);
  return {colours.size(), count ? static_cast<double>(commonest) / static_cast<double>(count) : 1.0};
}

// Over the top fifth of the picture: the sky, above the HUD's panels.
double SkyBrightness(const Picture& p) {
  const std::size_t end = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height / 5) * 3;
  double sum = 0;
  for (std::size_t i = 0; i < end && i < p.rgb.size(); ++i) sum += p.rgb[i];
  return end ? sum / static_cast<double>(end) : 0;
}

}  // namespace

TEST(WindowPresets, TheLowAndHighPresetsDrawTheSameMomentDifferentlyAndTheNightTrackIsDark) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is missing";
  const Picture low = RaceAtPreset("low", "03", 90), high = RaceAtPreset("high", "03", 90);
  ASSERT_FALSE(low.rgb.empty());
  ASSERT_FALSE(high.rgb.empty());
  ASSERT_EQ(low.rgb.size(), high.rgb.size());
  for (const Picture* p : {&low, &high}) {
    const auto [colours, commonest] = Spread(*p);
    EXPECT_GT(colours, 500u) << "a blank or flat picture";
    EXPECT_LT(commonest, 0.3);
  }
  // The HUD and the car are the same; the scenery the high preset adds is not.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < low.rgb.size(); i += 3)
    if (std::abs(low.rgb[i] - high.rgb[i]) + std::abs(low.rgb[i + 1] - high.rgb[i + 1]) +
            std::abs(low.rgb[i + 2] - high.rgb[i + 2]) > 24)
      ++differing;
  EXPECT_GT(differing, low.rgb.size() / 3 / 100) << "the presets look alike";

  const Picture night = RaceAtPreset("high", "09", 90);
  ASSERT_FALSE(night.rgb.empty());
  EXPECT_GT(Spread(night).first, 500u);
  EXPECT_LT(SkyBrightness(night), SkyBrightness(high) * 0.4) << "the night track is lit like day";
}
