// The graphics options seen in the picture: the same moment of a race drawn with an option
// changed, in a real window under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/game_window.h"
#include "render/gl.h"
#include "render/scene_renderer.h"
#include "app/windowed_race.h"
#include "customizations/skins_loader.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/test_support.h"
#include "options/engine_options.h"
#include "progress/game_settings.h"
#include "track/track.h"

namespace app {
namespace {

// A renderer of its own for each picture: it turns the wheels on by the frame time at every draw.
std::vector<unsigned char> Draw(engine::Engine& engine, engine::Vector2 size) {
  render::SceneRenderer renderer;
  renderer.Draw(engine, size);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(size.x * size.y) * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

// Pixels whose colour moved by more than a little between two pictures.
std::size_t Changed(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  std::size_t changed = 0;
  for (std::size_t p = 0; p < a.size(); p += 3) {
    int most = 0;
    for (std::size_t k = 0; k < 3; ++k) most = std::max(most, std::abs(a[p + k] - b[p + k]));
    if (most > 12) ++changed;
  }
  return changed;
}

// Without a display the tests cannot run; with one, a window that does not open is a fault.
#define NoWindow()                                                        \
  do {                                                                    \
    if (GameWindow::DisplayNamed()) FAIL() << "the window did not open"; \
    GTEST_SKIP() << "no display: run under xvfb-run";                     \
  } while (false)

// One window for every test: a virtual X server may not take a second one at once.
GameWindow* TheWindow() {
  static std::unique_ptr<GameWindow> window = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    WindowSettings settings;
    settings.vsync = false;
    return GameWindow::Open(settings);
  }();
  return window.get();
}

// Five seconds into a race on track 01 at the high preset, in the 1280 x 720 window.
struct RaceMoment {
  RaceMoment() {
    window = TheWindow();
    if (!window) return;
    engine::SetDataDirectory(dir.path());
    const auto track = RegisterWindowedRaces(engine, "01", WindowedDriver::Autopilot, 0.6f, 7u);
    GameSettings::GetInstance().Options(GameOptions::HighSettings());
    // The chase camera far behind the car, not a new player's cockpit.
    GameSettings::GetInstance().Gameplay(GameplayOptions(CameraPosition::farBehindVehicle, GhostSetting::initial));
    engine.LoadScene(track->SceneName());
    for (int i = 0; i < 300; ++i) engine.Frame(1.0f / 60);
    size = window->DrawableSize();
  }
  std::vector<unsigned char> Picture() { return Draw(engine, size); }
  GameOptions& options() { return GameSettings::GetInstance().Options(); }

  GameWindow* window = nullptr;
  engine::test_support::TempDir dir;
  engine::Engine engine;
  engine::Vector2 size;
};

TEST(RenderOptions, AntiAliasingSoftensTheEdgesAndLeavesTheRestOfThePicture) {
  RaceMoment race;
  if (!race.window) NoWindow();
  race.options().UpdateAntialiasing(Antialiasing::Off);
  const auto sharp = race.Picture();
  race.options().UpdateAntialiasing(Antialiasing::Medium);
  ASSERT_EQ(EngineOptions::Current().antialiasing, 4);
  const auto smooth = race.Picture();
  race.options().UpdateAntialiasing(Antialiasing::Off);
  const auto sharpAgain = race.Picture();

  const std::size_t changed = Changed(sharp, smooth), pixels = sharp.size() / 3;
  // Edges of the road, the barriers, the trees and the car blend with what lies behind
  // them; the surfaces between them stay as they were.
  EXPECT_GT(changed, pixels / 200) << changed << " of " << pixels;
  EXPECT_LT(changed, pixels / 8) << changed << " of " << pixels;
  EXPECT_EQ(sharp, sharpAgain) << "turning it off again gives the sharp picture back";
}

// The car wears a decal. Seen from the chase camera its paint is drawn from the smaller
// mipmap levels already, so the limit shows once it skips past them: eighth-size
// textures blur the paint and change nothing else (the surfaces are plain from quarter size).
TEST(RenderOptions, TheTextureLimitBlursTheCarsPaintOnly) {
  Kestrix::Customizations::WearCarBodySkin(Kestrix::Customizations::ParseCarBodySkin("20:5,14,2,6:2"));
  RaceMoment race;
  if (!race.window) NoWindow();
  race.options().UpdateAntialiasing(Antialiasing::Off);
  race.options().UpdateTextureQuality(TextureQuality::QauterSize);
  const auto quarter = race.Picture();
  race.options().UpdateTextureQuality(TextureQuality::EighthSize);
  const auto eighth = race.Picture();
  const std::size_t changed = Changed(quarter, eighth), pixels = quarter.size() / 3;
  EXPECT_GT(changed, 300u) << changed << " of " << pixels;
  EXPECT_LT(changed, pixels / 40) << changed << " of " << pixels;
}

// Shadows on: the sun's shadows of the car, the trees and the stands darken the ground
// beside them; nothing is lit brighter for it.
TEST(RenderOptions, SunShadowsDarkenTheGroundBesideWhatCastsThem) {
  RaceMoment race;
  if (!race.window) NoWindow();
  race.options().UpdateAntialiasing(Antialiasing::Off);
  race.options().UpdateShadows(ShadowsSetting::Off);
  const auto off = race.Picture();
  race.options().UpdateShadows(ShadowsSetting::On);
  const auto on = race.Picture();
  std::size_t darker = 0, brighter = 0;
  for (std::size_t p = 0; p < off.size(); p += 3) {
    const int change = (on[p] + on[p + 1] + on[p + 2]) - (off[p] + off[p + 1] + off[p + 2]);
    if (change < -45) ++darker;
    if (change > 45) ++brighter;
  }
  const std::size_t pixels = off.size() / 3;
  EXPECT_GT(darker, pixels / 200) << darker << " of " << pixels;
  EXPECT_LT(brighter, pixels / 500) << brighter << " of " << pixels;
}

}  // namespace
}  // namespace app
