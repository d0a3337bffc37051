// The graphics options seen in the picture: the same moment of a race drawn with and
// without anti-aliasing, in a real window under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/game_window.h"
#include "app/gl.h"
#include "app/scene_renderer.h"
#include "app/windowed_race.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/test_support.h"
#include "options/engine_options.h"
#include "progress/game_settings.h"
#include "scenes/track.h"

namespace app {
namespace {

// A renderer of its own for each picture: it turns the wheels on by the frame time at every draw.
std::vector<unsigned char> Draw(engine::Engine& engine, engine::Vector2 size) {
  SceneRenderer renderer;
  renderer.Draw(engine, size);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(size.x * size.y) * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

TEST(RenderOptions, AntiAliasingSoftensTheEdgesAndLeavesTheRestOfThePicture) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  WindowSettings settings;
  settings.width = 640;
  settings.height = 360;
  settings.vsync = false;
  auto window = GameWindow::Open(settings);
  if (!window) GTEST_SKIP() << "no window: run under xvfb-run";
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  engine::Engine engine;
  const auto track = RegisterWindowedRaces(engine, "01", WindowedDriver::Autopilot, 0.6f, 7u);
  GameSettings::GetInstance().Options(GameOptions::HighSettings());
  engine.LoadScene(track->SceneName());
  for (int i = 0; i < 300; ++i) engine.Frame(1.0f / 60);
  const engine::Vector2 size = window->DrawableSize();

  GameSettings::GetInstance().Options().UpdateAntialiasing(Antialiasing::Off);
  const auto sharp = Draw(engine, size);
  GameSettings::GetInstance().Options().UpdateAntialiasing(Antialiasing::Medium);
  ASSERT_EQ(EngineOptions::Current().antialiasing, 4);
  const auto smooth = Draw(engine, size);
  GameSettings::GetInstance().Options().UpdateAntialiasing(Antialiasing::Off);
  const auto sharpAgain = Draw(engine, size);

  std::size_t changed = 0;
  for (std::size_t p = 0; p < sharp.size(); p += 3) {
    int most = 0;
    for (std::size_t k = 0; k < 3; ++k) most = std::max(most, std::abs(sharp[p + k] - smooth[p + k]));
    if (most > 12) ++changed;
  }
  const std::size_t pixels = sharp.size() / 3;
  // Edges of the road, the barriers, the trees and the car blend with what lies behind
  // them; the surfaces between them stay as they were.
  EXPECT_GT(changed, pixels / 200) << changed << " of " << pixels;
  EXPECT_LT(changed, pixels / 8) << changed << " of " << pixels;
  EXPECT_EQ(sharp, sharpAgain) << "turning it off again gives the sharp picture back";
}

}  // namespace
}  // namespace app
