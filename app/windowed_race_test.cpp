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
#include "saves/object_store.h"
#include "scenes/track.h"
#include "scenes/track_scene.h"
#include "progress/profile.h"

namespace app {
namespace {

// The tutorial steps live in the stored profile of the device's player.
void SaveTutorial(std::uint8_t steps) {
  Profile profile("");
  profile.tutorial->steps = steps;
  Kestrix::Saves::ObjectStore().save(profile);
}

Redirar::Tutorial SavedTutorial() {
  const auto profile = Kestrix::Saves::ObjectStore().load<Profile>("playerProfile");
  return profile && profile->tutorial ? *profile->tutorial : Redirar::Tutorial();
}

// No key touched, on any shipped grid, whoever drives: the car stays put through the
// lights and the race starts without a false start.
TEST(WindowedRaceGrid, NoCarCreepsOnAnyShippedGridWhoeverDrives) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  // A player who has seen the tutorials: nothing stops the lights.
  SaveTutorial(0x7f);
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

// A player at the keys of a windowed race on track 01, with the keys in `keys`.
struct KeyboardRace {
  KeyboardRace() {
    auto source = std::make_unique<engine::ScriptedInput>();
    keys = source.get();
    input = std::make_unique<engine::Input>(engine, std::move(source));
    track = RegisterWindowedRaces(engine, "01", WindowedDriver::Player, 0.5f, 3);
    engine.LoadScene(track->SceneName());
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  bool Shown(const char* name) { return engine.ActiveScene().Find(name) != nullptr; }
  // Return pressed and let go, as a player answers a popup.
  void Confirm() {
    keys->PressKey(engine::Key::Return);
    Frames(3);
    keys->ReleaseKey(engine::Key::Return);
    Frames(3);
  }

  engine::Engine engine;
  engine::ScriptedInput* keys = nullptr;
  std::unique_ptr<engine::Input> input;
  std::shared_ptr<const Redirar::Track> track;
};

TEST(WindowedRaceTutorials, ANewPlayerMeetsBothAndTheFirstLapIsKeptAsDone) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  {
    KeyboardRace race;
    race.Frames(90);
    ASSERT_TRUE(race.Shown("RaceTutorial"));
    EXPECT_EQ(race.engine.time().timeScale, 0.0f) << "the race waits for the player to read";
    for (int page = 0; page < 3; ++page) race.Confirm();
    EXPECT_FALSE(race.Shown("RaceTutorial"));
    EXPECT_EQ(race.engine.time().timeScale, 1.0f);
    // Throttle before the lights are out: the rule is explained, not punished.
    race.keys->PressKey(engine::Key::UpArrow);
    race.Frames(120);
    EXPECT_TRUE(race.Shown("FalseStartPopup"));
    EXPECT_EQ(race.engine.time().timeScale, 0.0f);
    race.keys->ReleaseKey(engine::Key::UpArrow);
    race.Confirm();
    EXPECT_FALSE(race.Shown("FalseStartPopup"));
  }
  const Redirar::Tutorial stored = SavedTutorial();
  EXPECT_TRUE(stored.FirstLap());
  EXPECT_FALSE(stored.FalseStart()) << "done only after a valid race that follows the explanation";
  KeyboardRace again;
  again.Frames(120);
  EXPECT_FALSE(again.Shown("RaceTutorial"));
}

TEST(WindowedRaceTutorials, AReturningPlayerIsRestartedAfterAFalseStart) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  SaveTutorial(0x7f);
  KeyboardRace race;
  const auto* first = race.engine.FindComponent<RaceStartController>();
  race.keys->PressKey(engine::Key::UpArrow);
  bool popup = false;
  for (int i = 0; i < 300 && race.engine.FindComponent<RaceStartController>() == first; ++i) {
    race.Frames(1);
    popup = popup || race.Shown("FalseStartPopup") || race.Shown("RaceTutorial");
  }
  EXPECT_FALSE(popup);
  EXPECT_NE(race.engine.FindComponent<RaceStartController>(), first) << "the race was not restarted";
}

}  // namespace
}  // namespace app
