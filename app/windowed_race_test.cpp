// The window's races without a window: who drives, and what the car does on the grid.
#include <gtest/gtest.h>

#include <memory>

#include "app/windowed_race.h"
#include "car/desktop_controls.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/test_support.h"
#include "race/race_start_controller.h"
#include "scenes/track.h"
#include "scenes/track_scene.h"

namespace app {
namespace {

// No key touched, on any shipped grid, whoever drives: the car stays put through the
// lights and the race starts without a false start.
TEST(WindowedRaceGrid, NoCarCreepsOnAnyShippedGridWhoeverDrives) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  engine::Engine probe;
  const auto tracks = Redirar::RegisterTrackScenes(probe, Redirar::DefaultTracksFolder());
  ASSERT_GE(tracks.size(), 9u);
  for (WindowedDriver driver : {WindowedDriver::Player, WindowedDriver::Script, WindowedDriver::Autopilot}) {
    for (const auto& shipped : tracks) {
      const char* who = driver == WindowedDriver::Player ? "player" : driver == WindowedDriver::Script ? "script" : "autopilot";
      engine::Engine engine;
      const auto track = RegisterWindowedRaces(engine, shipped->SceneName(), driver, 0.5f, 3);
      Race::DesktopTilt* tilt = nullptr;
      auto keys = std::make_unique<engine::ScriptedInput>();
      if (driver == WindowedDriver::Script)
        keys->beforePoll = [&](engine::ScriptedInput& k) { ScriptedDriving(k, engine, *track, tilt ? tilt->Tilt() : 0); };
      auto wrapped = std::make_unique<Race::DesktopTilt>(std::move(keys), engine.time());
      tilt = wrapped.get();
      engine::Input input(engine, std::move(wrapped));
      bool falseStart = false;
      engine::EventToken token = RaceStartController::onFalseStart.Subscribe([&] { falseStart = true; });
      engine.LoadScene(track->SceneName());
      const auto* start = engine.FindComponent<RaceStartController>();
      ASSERT_NE(start, nullptr);
      for (int i = 0; i < 200 && !start->IsRaceStarted(); ++i) engine.Frame(1.0f / 60);
      RaceStartController::onFalseStart.Unsubscribe(token);
      EXPECT_TRUE(start->IsRaceStarted()) << who << " on " << track->SceneName();
      EXPECT_FALSE(falseStart) << who << " on " << track->SceneName();
    }
  }
}

}  // namespace
}  // namespace app
