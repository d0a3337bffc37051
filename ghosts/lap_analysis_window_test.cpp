// The lap analysis page in the game's window under a virtual X server: a real race on a
// shipped track (the windowed race set-up, the autopilot driving, stepped at the
// physics rate so the test does not wait for the lap in real time), then the page over
// the race's end against the platinum trophy ghost, drawn and saved as a screenshot;
// then the keyboard's Return closes it.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <map>

#include "app/game_window.h"
#include "app/windowed_race.h"
#include "app/windowed_runner.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/test_support.h"
#include "ghosts/car_data_collector.h"
#include "ghosts/lap_analysis_page.h"
#include "progress/trophy_ghosts.h"
#include "race/checkpoint_controller.h"
#include "track/track.h"

namespace {

TEST(LapAnalysisWindow, TheRacesLapAgainstTheNextTrophyAfterTheFinish) {
  if (!app::GameWindow::DisplayNamed()) GTEST_SKIP() << "no display: run under xvfb-run";
  engine::test_support::TempDir data;
  engine::SetDataDirectory(data.path());
  std::unique_ptr<app::GameWindow> window = app::GameWindow::Open({});
  ASSERT_TRUE(window) << "the window did not open";

  engine::Engine engine;
  const auto track = app::RegisterWindowedRaces(engine, "01", app::WindowedDriver::Autopilot, 0.6f, 7u);
  bool finished = false;
  engine::EventToken token = FinishLineController::onFinished.Subscribe([&](const LapResult&) { finished = true; });
  engine.LoadScene(track->SceneName());
  for (int frame = 0; frame < 200 * 50 && !finished; ++frame) engine.Frame(engine.time().fixedDeltaTime);
  FinishLineController::onFinished.Unsubscribe(token);
  ASSERT_TRUE(finished) << "the autopilot did not finish the lap";
  for (int frame = 0; frame < 10; ++frame) engine.Frame(engine.time().fixedDeltaTime);

  // What the results screen does once its statistics are read: this race's lap against
  // the ghost it raced for.
  auto* collector = engine.ActiveScene().FindComponent<CarDataCollector>(true);
  ASSERT_NE(collector, nullptr);
  const std::optional<CarDataCollection> platinum = LoadShippedTrophyGhost(track->SceneName(), ShadowType::Platinum);
  ASSERT_TRUE(platinum);
  Redirar::LapAnalysisPage& page = Redirar::BuildLapAnalysisPage(
      engine.ActiveScene(), collector->Collection(), *platinum, *track,
      {"This lap", "Platinum trophy"});
  int continued = 0;
  page.onContinue = [&] { ++continued; };

  const std::filesystem::path picture = std::filesystem::path(REDIRAR_TEST_BINARY_DIR) / "lap_analysis_window.png";
  std::filesystem::remove(picture);
  app::WindowedOptions run;
  run.maxFrames = 20;
  run.screenshot = picture;
  ASSERT_TRUE(app::RunWindowed(engine, *window, std::move(run)).screenshotSaved);
  EXPECT_TRUE(page.gameObject().ActiveSelf());

  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(picture.string().c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  int lossRed = 0, gainGreen = 0;
  std::map<std::uint32_t, int> colours;
  for (int i = 0; i < width * height; ++i) {
    const int r = pixels[i * 3], g = pixels[i * 3 + 1], b = pixels[i * 3 + 2];
    ++colours[static_cast<std::uint32_t>(r << 16 | g << 8 | b)];
    if (r > 200 && g < 100 && b < 100) ++lossRed;
    if (g > 180 && r < 110 && b < 130) ++gainGreen;
  }
  stbi_image_free(pixels);
  // A slower lap: a wide red area under the difference line and on the map; the green
  // of the map's key at least; texts, traces and panels in many colours.
  EXPECT_GT(lossRed, width * height / 100);
  EXPECT_GT(gainGreen, 50);
  EXPECT_GT(colours.size(), 100u);

  // Return goes on, as the button, the back key and the gamepad's A do.
  auto keys = std::make_unique<engine::ScriptedInput>();
  keys->TapKey(engine::Key::Return);
  app::WindowedOptions next;
  next.maxFrames = 3;
  next.input = std::move(keys);
  app::RunWindowed(engine, *window, std::move(next));
  EXPECT_FALSE(page.gameObject().ActiveSelf());
  EXPECT_EQ(continued, 1);
}

}  // namespace
