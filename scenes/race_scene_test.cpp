// The race scene of a shipped track as a player meets it: pausing, the pause menu, the
// restart button's fuel rule, the false-start explanation and the first-lap tutorial.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "car/autopilot.h"
#include "engine/input.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "race/draw_time.h"
#include "scenes/false_start.h"
#include "scenes/pause_menu_behaviour.h"
#include "scenes/race_behaviour.h"
#include "scenes/race_buttons.h"
#include "scenes/race_interface_behaviour.h"
#include "model/race_records.h"
#include "scenes/race_scene.h"
#include "race/race_start_controller.h"
#include "scenes/race_state_machine_behaviour.h"
#include "race/stuck_hint.h"
#include "model/track_time.h"
#include "engine/device.h"
#include "engine/test_support.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"
#include "model/session.h"

#include <unistd.h>

#include <filesystem>
#include "fuel/fuel_consumption_state.h"
#include "fuel/fuel_state.h"
#include "track/track.h"
#include "scenes/track_scene.h"
#include "engine/audio_source.h"
#include "engine/preferences.h"
#include "services/advert_manager.h"
#include "services/recording_analytics.h"
#include "model/tutorial.h"

namespace {

// Loads the real track-01 with a race on it, but with scripted keys, records in memory,
// preferences in a temporary folder and counters in place of saving and reloading. Its callbacks
// hold this, so a fixture must not be copied or moved.
struct RaceSceneFixture {
  // The mask says which tutorial steps are done. In these tests 0x40 alone brings up the first-lap
  // pages, 0x02 alone leaves the false-start rule unexplained, and 0x42 has both behind it.
  explicit RaceSceneFixture(Redirar::Tutorial steps = Redirar::Tutorial(0x7f)) : tutorial(steps) {
    // The Input takes ownership of the source through the unique_ptr. The raw pointer is kept
    // beside it so that tests can press keys, and it lives as long as input does.
    auto* scripted = new engine::ScriptedInput();
    keys = scripted;
    input = std::make_unique<engine::Input>(engine, std::unique_ptr<engine::InputSource>(scripted));
    track = Redirar::LoadTrack(Redirar::DefaultTracksFolder() / "track-01.json");
    // This runs when the scene is loaded at the end of the constructor, so race is filled in
    // before a test body starts.
    engine.RegisterScene(track->SceneName(), [this](engine::Scene& scene) {
      // The track comes first: the race setup looks for its car and markers and throws without
      // them.
      Redirar::BuildTrackScene(scene, track);
      RaceSceneOptions options;
      // A fixed seed gives the same start-light hold on every run, which the false-start timings
      // below need.
      options.seed = 5;
      options.tracksList = &scene.CreateObject("Catalogue").AddComponent<TracksListBehaviour>(ShippedTracks());
      options.tutorial = &tutorial;
      options.persist = [this] { ++persists; };
      options.reload = [this] { ++reloads; };
      options.analytics = &analytics;
      options.preferences = &prefs;
      race = AddRaceToTrackScene(scene, records, options);
    });
    // The advert manager is shared by the whole process and its counts carry over between tests.
    // Compare with a count taken beforehand, not with zero.
    ads = &Kestrix::Adverts::AdvertManager::GetInstance();
    ads->RegisterPlayer({[] { return true; }, [this] { return tutorial.FirstLap() || tutorial.Customization(); }});
    engine.LoadScene(track->SceneName());
  }

  // A frame is 0.02 seconds, so 50 frames make one second; the waits below are worked out from
  // that.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.02f);
  }
  // The autopilot pulls away `after` seconds before the lights go out.
  void JumpTheStart(float after = 0.1f) {
    Race::AutopilotOptions driving;
    driving.holdUntilGo = true;
    driving.falseStartAfter = after;
    race.car->AddComponent<Race::Autopilot>(track->line, driving);
  }
  std::string State() const { return race.machine->CurrentStateName(); }
  // The path must lead to an object that carries a Button, since both lookups are dereferenced at
  // once.
  engine::Button& ButtonNamed(const std::string& path) {
    return *engine.ActiveScene().Find(path)->GetComponent<engine::Button>();
  }

  Redirar::Tutorial tutorial;
  engine::test_support::TempDir dir;
  engine::Preferences prefs{dir.path() / "preferences.json"};
  Tracking::RecordingAnalytics analytics;
  InMemoryRaceRecords records{"track-01"};
  int persists = 0;
  int reloads = 0;
  // Members are destroyed in reverse order, so the engine and its scenes go before the records,
  // analytics, preferences and tutorial declared above it, which the scene's components point to.
  // Keep those above the engine.
  engine::Engine engine;
  engine::ScriptedInput* keys;
  std::unique_ptr<engine::Input> input;
  std::shared_ptr<const Redirar::Track> track;
  RaceScene race;
  Kestrix::Adverts::AdvertManager* ads;
};

TEST(RaceScene, PauseByButtonMayShowAnAdvertByBackKeyNever) {
  RaceSceneFixture f;
  f.Frames(2);
  EXPECT_EQ(f.State(), "Racing");
  const int before = f.ads->interstitialRequests;
  // The on-screen button is pressed directly and one frame is enough to change state. The Escape
  // taps further down are given two frames.
  f.race.raceInterface->PauseButton()->GetComponent<engine::Button>()->Press();
  f.Frames(1);
  EXPECT_EQ(f.State(), "Paused");
  EXPECT_EQ(f.ads->interstitialRequests, before + 1);
  EXPECT_EQ(f.engine.time().timeScale, 0.0f);
  EXPECT_TRUE(engine::AudioListener::Paused()) << "the game's sound pauses with it";
  EXPECT_FALSE(f.race.hud->gameObject().ActiveSelf());
  EXPECT_TRUE(f.race.pauseMenu->menuScreen->ActiveSelf());
  f.ButtonNamed("PauseMenu/PauseMenuScreen/Resume").Press();
  f.Frames(1);
  EXPECT_EQ(f.State(), "Racing");
  EXPECT_EQ(f.engine.time().timeScale, 1.0f);
  EXPECT_FALSE(engine::AudioListener::Paused());
  EXPECT_TRUE(f.race.hud->gameObject().ActiveSelf());

  f.keys->TapKey(engine::Key::Escape);  // back key: pause, no advert
  f.Frames(2);
  EXPECT_EQ(f.State(), "Paused");
  f.keys->TapKey(engine::Key::Escape);  // and back again
  f.Frames(2);
  EXPECT_EQ(f.State(), "Racing");
  // Two pauses have happened by now, yet the count has risen by one: the Escape pause asked for no
  // advert.
  EXPECT_EQ(f.ads->interstitialRequests, before + 1);
  EXPECT_EQ(f.race.machine->GetInteger("TrackID"), 1) << "the catalogue id of track-01";
}

TEST(RaceScene, PauseMenuLeaderboardsAndQuit) {
  RaceSceneFixture f;
  f.Frames(2);
  f.keys->TapKey(engine::Key::Escape);
  f.Frames(2);
  f.ButtonNamed("PauseMenu/PauseMenuScreen/Leaderboards").Press();
  f.Frames(1);
  EXPECT_EQ(f.State(), "PauseGlobalLeaderboard");
  EXPECT_TRUE(f.race.machine->GetBool("IsGlobalLeaderboard"));
  EXPECT_EQ(f.race.raceStateMachine->MenuScreen()->activeTab, "global");
  EXPECT_FALSE(f.race.raceStateMachine->MenuScreen()->headerShown);
  // Going back must clear both the open tab and the machine's flag, or the next pause would still
  // look like a leaderboard visit.
  f.race.raceStateMachine->Back();
  f.Frames(1);
  EXPECT_EQ(f.State(), "Paused");
  EXPECT_TRUE(f.race.raceStateMachine->MenuScreen()->activeTab.empty());
  EXPECT_FALSE(f.race.machine->GetBool("IsGlobalLeaderboard"));
}

TEST(RaceScene, RestartButtonRefuelsWhenThisRaceCostFuelAndTheTankIsEmpty) {
  struct Case {
    std::uint8_t steps;
    bool consumed;
    std::uint8_t units;
    bool restarts;
  };
  // Of the four cases only the first asks for fuel: this race burnt some and the tank is empty.
  // One unit left is enough in the second, nothing was burnt in the third, and in the fourth step
  // 0x02 is not done, so the restart is free.
  for (const Case& c : {Case{0x02, true, 0, false}, Case{0x02, true, 1, true}, Case{0x02, false, 0, true},
                        Case{0x00, true, 0, true}}) {
    // The attempt under way burnt fuel once a tick passed after its entry fee.
    auto& consumption = Kestrix::Fuel::FuelConsumptionState::CreateFromServer(2, 1);
    // The first unit counted is the entry fee. Only the second makes the attempt one that has cost
    // fuel, so the third case leaves it out.
    consumption.CurrentTrack(1);
    consumption.FuelUnitConsumed();
    if (c.consumed) consumption.FuelUnitConsumed();
    Kestrix::FuelState::CreateFromServer(true, 3, 2, c.units, 10, 0, 0);
    // 0x40 is added to each mask, which gives 0x42 for the first three cases and 0x40 for the
    // last. The fuel states are set up before this line because the scene is built in the
    // fixture's constructor.
    RaceSceneFixture f(Redirar::Tutorial(c.steps | 0x40));
    int restarts = 0;
    int refuels = 0;
    // ReplaceAll drops the scene's own handler, so a restart is counted and the race stays loaded
    // for the checks that follow.
    f.race.restartButton->OnRestart.ReplaceAll([&] { ++restarts; });
    f.race.restartButton->OnRefuel.Subscribe([&] { ++refuels; });
    f.Frames(1);
    f.keys->TapKey(engine::Key::Escape);
    f.Frames(2);
    f.ButtonNamed("PauseMenu/PauseMenuScreen/Restart").Press();
    EXPECT_EQ(restarts, c.restarts ? 1 : 0) << int(c.steps) << c.consumed << c.units;
    EXPECT_EQ(refuels, c.restarts ? 0 : 1);
    EXPECT_EQ(f.race.restartButton->amount->text, "2 fuel");
    // The cost badge follows the same two conditions but ignores the tank: it shows in the first
    // two cases and is hidden in the last two.
    EXPECT_EQ(f.race.restartButton->cost->ActiveSelf(), c.consumed && (c.steps & 0x02));
  }
}

TEST(RaceScene, FirstFalseStartIsExplainedLaterOnesRestart) {
  {
    RaceSceneFixture f(Redirar::Tutorial(0x02));  // has not seen the rule
    // The session is shared by the process, so a flag left by another test would make the later
    // check pass without the popup having set it.
    Kestrix::Saves::Session::GetInstance().falseStartExplained = false;
    EXPECT_TRUE(f.race.falseStartTutorial->Enabled());
    EXPECT_FALSE(f.race.falseStartRestart->Enabled());
    f.JumpTheStart();
    // The wait ends after 200 frames, or four seconds, so a start that never goes wrong fails the
    // assertion below instead of hanging the test.
    for (int i = 0; i < 200 && !f.race.start->FalseStart(); ++i) f.Frames(1);
    ASSERT_TRUE(f.race.start->FalseStart());
    // 45 frames are 0.9 seconds and the 10 after them make 1.1, so the popup has to appear around
    // the one second mark.
    f.Frames(45);  // under a second: still racing
    EXPECT_EQ(f.engine.time().timeScale, 1.0f);
    f.Frames(10);
    EXPECT_EQ(f.State(), "Tutorial");
    EXPECT_EQ(f.engine.time().timeScale, 0.0f);
    EXPECT_TRUE(Kestrix::Saves::Session::GetInstance().falseStartExplained);
    EXPECT_FALSE(f.race.hud->gameObject().ActiveSelf());
    f.ButtonNamed("FalseStartPopup/Popup/Ok").Press();
    f.Frames(1);
    EXPECT_EQ(f.State(), "Racing");
    EXPECT_EQ(f.engine.time().timeScale, 1.0f);
    // The explained false start carries on with the same race; no restart may follow it.
    EXPECT_EQ(f.reloads, 0);
  }
  RaceSceneFixture f(Redirar::Tutorial(0x42));
  EXPECT_TRUE(f.race.falseStartRestart->Enabled());
  EXPECT_FALSE(f.race.falseStartTutorial->Enabled());
  f.JumpTheStart();
  for (int i = 0; i < 200 && !f.race.start->FalseStart(); ++i) f.Frames(1);
  // 145 frames are 2.9 seconds after the false start was noticed, and 10 more make 3.1. The reload
  // falls between the two checks and must come exactly once.
  f.Frames(145);
  EXPECT_EQ(f.reloads, 0);
  f.Frames(10);  // three seconds after the false start
  EXPECT_EQ(f.reloads, 1);
}

// R (the input's "Restart", a gamepad's Back too) is the restart button, fuel rule and
// all, while racing or paused: once per press. The first-lap tutorial's frozen race and
// the end of the race take no restart from it.
TEST(RaceScene, TheRestartKeyRestartsWhileRacingOrPaused) {
  Kestrix::FuelState::CreateFromServer(true, 3, 2, 5, 10, 0, 0);  // fuel for every restart
  {
    RaceSceneFixture f;
    int restarts = 0;
    f.race.restartButton->OnRestart.ReplaceAll([&] { ++restarts; });
    f.Frames(2);
    f.keys->TapKey(engine::Key::R);
    f.Frames(2);
    EXPECT_EQ(restarts, 1) << "racing";
    f.keys->TapKey(engine::Key::Escape);
    f.Frames(2);
    ASSERT_EQ(f.State(), "Paused");
    // The key stays down for ten frames and the count may still rise by one only, so a held key
    // does not restart again and again.
    f.keys->PressKey(engine::Key::R);
    f.Frames(10);
    f.keys->ReleaseKey(engine::Key::R);
    f.Frames(1);
    EXPECT_EQ(restarts, 2) << "paused, held for a while";
    // The trigger ends the race without driving a lap, which is enough to test the key in the end
    // state.
    f.race.machine->SetTrigger("EndRace");
    f.Frames(2);
    f.keys->TapKey(engine::Key::R);
    f.Frames(2);
    EXPECT_EQ(restarts, 2) << "the race is over";
  }
  RaceSceneFixture f(Redirar::Tutorial(0x40));
  int restarts = 0;
  f.race.restartButton->OnRestart.ReplaceAll([&] { ++restarts; });
  f.Frames(60);
  // The time scale shows that the pages are up. Without this check the test could pass simply
  // because the race had not yet frozen.
  ASSERT_EQ(f.engine.time().timeScale, 0.0f);
  f.keys->TapKey(engine::Key::R);
  f.Frames(2);
  EXPECT_EQ(restarts, 0) << "the first-lap tutorial is up";
}

// A race without on-screen controls is a desktop's: the first page and the pause menu's
// card name the keyboard's keys, and the stuck hint waits hidden on the HUD.
TEST(RaceScene, TheTutorialAndThePauseMenuNameTheKeys) {
  RaceSceneFixture f(Redirar::Tutorial(0x40));
  f.Frames(2);
  auto text = [&](const std::string& path) { return f.engine.ActiveScene().Find(path)->GetComponent<engine::Text>()->text; };
  EXPECT_THAT(text("RaceTutorial/Pages/Page0/Body"), ::testing::HasSubstr("↑ accelerates, ↓ brakes"));
  EXPECT_FALSE(f.race.stuckHint->Shown());
  EXPECT_EQ(f.race.stuckHint->hint->Parent(), &f.race.hud->gameObject());
  // Three presses go through the three pages and close the tutorial. Escape comes after that, so
  // that it pauses a running race.
  for (int page = 0; page < 3; ++page) f.ButtonNamed("RaceTutorial/Pages/Next").Press();
  f.Frames(1);
  f.keys->TapKey(engine::Key::Escape);
  f.Frames(2);
  ASSERT_EQ(f.State(), "Paused");
  const std::string card = "PauseMenu/PauseMenuScreen/ControlsCard/";
  EXPECT_TRUE(f.engine.ActiveScene().Find(card + "Row0")->ActiveInHierarchy());
  EXPECT_EQ(text(card + "Headings/First"), "Keyboard");
  EXPECT_EQ(text(card + "Headings/Second"), "Gamepad");
  EXPECT_EQ(text(card + "Row3/Action"), "KERS boost");
  EXPECT_EQ(text(card + "Row3/First"), "Left Ctrl");
  EXPECT_EQ(text(card + "Row5/First"), "R");
  EXPECT_EQ(text(card + "Row6/Second"), "Start");
}

TEST(RaceScene, FirstLapTutorialFreezesAndSilencesTheRaceUntilItsLastPage) {
  // Set before the fixture so the tutorial has a volume to give back. 0.8 is used because a
  // restore to a fixed 1 would go unnoticed if the test started from 1.
  engine::AudioListener::SetVolume(0.8f);
  RaceSceneFixture f(Redirar::Tutorial(0x40));
  EXPECT_FALSE(f.ads->isWaiting);
  f.Frames(60);
  EXPECT_EQ(f.engine.time().timeScale, 0.0f);
  EXPECT_EQ(engine::AudioListener::Volume(), 0.0f);
  engine::Button& next = f.ButtonNamed("RaceTutorial/Pages/Next");
  // Two presses lead from the first page to the third, where the label changes; the third press
  // closes the pages. The canvas is gone a frame later, so next must not be used after that.
  next.Press();
  next.Press();
  EXPECT_EQ(next.gameObject().GetComponentInChildren<engine::Text>()->text, "ok, race!");
  next.Press();
  f.Frames(1);
  EXPECT_EQ(f.engine.time().timeScale, 1.0f);
  EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 0.8f);
  EXPECT_EQ(f.analytics.progress, std::vector<std::string>{"raceTutorial"});
  EXPECT_EQ(f.analytics.screens, std::vector<std::string>{"track-01"});
  EXPECT_TRUE(f.tutorial.FirstLap());
  // A lower bound, so the test does not depend on the exact number of saves as long as there are
  // at least two.
  EXPECT_GE(f.persists, 2);
  EXPECT_TRUE(f.ads->isWaiting);
  EXPECT_EQ(f.engine.ActiveScene().Find("RaceTutorial"), nullptr);
}

}  // namespace

namespace {

// Quitting or restarting while the pages are up, or while paused, must not leave the
// game mute.
TEST(RaceScene, ALeftTutorialOrPauseGivesTheSoundBack) {
  engine::AudioListener::SetVolume(1);
  {
    // The block's end is the point of the test: the fixture is destroyed with the pages still up,
    // as when a player leaves the race. The same is done with a paused race below.
    RaceSceneFixture f(Redirar::Tutorial(0x40));
    f.Frames(5);
    EXPECT_EQ(engine::AudioListener::Volume(), 0.0f);
  }
  EXPECT_EQ(engine::AudioListener::Volume(), 1.0f);
  {
    RaceSceneFixture f;
    f.Frames(2);
    f.keys->TapKey(engine::Key::Escape);
    f.Frames(2);
    ASSERT_TRUE(engine::AudioListener::Paused());
  }
  EXPECT_FALSE(engine::AudioListener::Paused());
  // Volume and pause are separate settings shared by the process, so what is heard is checked as
  // well as the two on their own.
  EXPECT_EQ(engine::AudioListener::Heard(), 1.0f);
}

TEST(RaceBehaviourTest, KnowsTheCatalogueTrackOfItsScene) {
  engine::Engine engine;
  engine::test_support::TempDir dir;
  // The data directory is moved to a temporary folder before the statistic is saved, so the test
  // does not write into a player's own data.
  engine::SetDataDirectory(dir.path());
  std::vector<TrackData> tracks = ShippedTracks();
  ASSERT_FALSE(tracks.empty());
  const TrackData first = tracks.front();
  engine.RegisterScene(first.scene, [&](engine::Scene& s) {
    auto& list = s.CreateObject("Catalogue").AddComponent<TracksListBehaviour>(tracks);
    s.CreateObject("Race").AddComponent<RaceBehaviour>(&list);
  });
  engine.RegisterScene("track-nowhere", [&](engine::Scene& s) {
    auto& list = s.CreateObject("Catalogue").AddComponent<TracksListBehaviour>(tracks);
    s.CreateObject("Race").AddComponent<RaceBehaviour>(&list);
  });
  // The best time is saved before the scene loads, so the race finds it when it looks up its
  // track.
  Statistic stats(first.scene);
  stats.RoundTime = 71.25f;
  GameSettings::GetInstance().save(stats);
  engine.LoadScene(first.scene);
  engine.Frame(0.02f);
  auto* race = engine.ActiveScene().FindComponent<RaceBehaviour>();
  EXPECT_FLOAT_EQ(race->getBestTime().seconds(), 71.25f);
  EXPECT_EQ(race->getDifficultyId(), first.difficultyId);
  EXPECT_FLOAT_EQ(race->getTrophyTimes().gold, first.trophyTimes.gold);
  engine.LoadScene("track-nowhere");
  engine.Frame(0.02f);  // logged, not fatal
  // The component is looked up again because the earlier pointer belonged to the scene that was
  // just replaced. Its track is not in the catalogue, so its best time must be empty.
  race = engine.ActiveScene().FindComponent<RaceBehaviour>();
  EXPECT_TRUE(race->getBestTime().IsEmpty());
}

}  // namespace
