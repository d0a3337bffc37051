/*
 * Runs the frame-rate measurements through simulated launches and checks what is stored, reported
 * and turned into a preset. Launch registers an intro, a menu and a race scene; loading one sets
 * the matching pointers, and the tests then drive frames of a chosen length so that the expected
 * rate is known. Results pass from one launch to the next through a temporary directory, while the
 * settings object is shared by the whole process, so each launch sets its directory and profile
 * again.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/test_support.h"
#include "engine/ui/graphic.h"
#include "startup/benchmark_behaviour.h"
#include "startup/initialized_settings_popup.h"
#include "progress/game_settings.h"
#include "race/checkpoint_controller.h"
#include "race/race_start_controller.h"
#include "services/analytics.h"

namespace {

using engine::test_support::TempDir;

// Both kinds of report share this record; a launch measurement carries no preset and counts as
// unfinished. Comparing whole lists of these also catches a report too many.
struct Reported {
  std::string type, preset;
  std::int32_t fps;
  bool finished;
  bool operator==(const Reported&) const = default;
};

// Records the two benchmark reports and ignores the other log calls, so an empty list means that
// no measurement was reported.
class BenchmarkAnalytics : public Tracking::Analytics {
 public:
  void LogBenchmark(const std::string& type, std::int32_t fps) override { reports.push_back({type, "", fps, false}); }
  void LogFirstRaceBenchmark(const std::string& preset, std::int32_t fps, bool finished) override {
    reports.push_back({"first_race", preset, fps, finished});
  }
  void LogScreen(const std::string&) override {}
  void LogException(const std::string&) override {}
  void LogGameProgress(const std::string&) override {}
  void LogIntroTiming(std::int64_t, const std::string&) override {}
  void LogFinishedRace(const std::string&, float, float, float, float, std::int32_t) override {}
  void LogEndRaceTiming(std::int64_t, const std::string&, const std::string&) override {}
  void LogSale(const std::string&, const std::string&, std::uint32_t) override {}
  bool IsReady() const override { return true; }
  void IsReady(bool) override {}
  std::vector<Reported> reports;
};

// One launch of the game on a data directory kept across launches: the start-up scene
// with its measurement, a main menu with the preset check, a race scene.
struct Launch {
  // The scene builders run when a scene is loaded and write through this, so a Launch must stay
  // where it was made, and a pointer is null until its scene has been loaded.
  explicit Launch(const std::filesystem::path& data) {
    engine.RegisterScene("intro", [this](engine::Scene& s) {
      benchmark = &s.CreateObject("Benchmark").AddComponent<BenchmarkBehaviour>(&analytics);
    });
    engine.RegisterScene("menu", [this](engine::Scene& s) {
      engine::GameObject& root = s.CreateObject("Menu");
      engine::Text& text = s.CreateObject("Message", &root).AddComponent<engine::Text>();
      engine::GameObject& overlay = s.CreateObject("Overlay", &root);
      popup = &s.CreateObject("Popup", &overlay).AddComponent<InitializedSettingsPopup>(&text);
      // Closed before OnClose is subscribed to below, so this first close is not counted in
      // closes.
      popup->Close();
      performance = &root.AddComponent<PerformanceSettingsBehaviour>(popup);
      performance->OnClose.Subscribe([this] { ++closes; });
      root.AddComponent<PopupQueue>(performance);
    });
    engine.RegisterScene("track-01", [this](engine::Scene& s) {
      race = &s.CreateObject("RaceBenchmark").AddComponent<RaceBenchmarkBehaviour>(&analytics);
    });
    GameSettings::GetInstance().SetDataDirectory(data);
    GameSettings::GetInstance().SetProfileId("player-1");
  }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  GameSettings& settings() { return GameSettings::GetInstance(); }
  // With nothing stored this gives a default record, so a performance of 0 can also mean that
  // there is no record yet.
  Benchmarks Stored() { return settings().loadFromJson<Benchmarks>("benchmarks").value_or(Benchmarks{}); }

  engine::Engine engine;
  BenchmarkAnalytics analytics;
  BenchmarkBehaviour* benchmark = nullptr;
  InitializedSettingsPopup* popup = nullptr;
  PerformanceSettingsBehaviour* performance = nullptr;
  RaceBenchmarkBehaviour* race = nullptr;
  int closes = 0;
};

TEST(Benchmarks, TheFirstLaunchMeasuresOnceAndTheMenuTurnsItIntoAPresetOnce) {
  // Declared outside the blocks so that the directory outlives both launches; the first engine is
  // gone before the second one starts.
  TempDir dir;
  {
    Launch launch(dir.path());
    launch.engine.LoadScene("intro");
    launch.Frames(1, 0.025f);
    ASSERT_TRUE(launch.benchmark->IsRunning());
    ASSERT_NE(launch.benchmark->SkyMaterial(), nullptr);
    launch.Frames(200, 0.025f);  // 40 frames a second, well past the measurement's length
    EXPECT_FALSE(launch.benchmark->IsRunning());
    // 1 / 0.025 gives 40. The rate is held in the settings, where the menu picks it up and sets it
    // back to 0, and also in the stored record, which lasts into the next launch.
    EXPECT_EQ(launch.settings().performanceFps, 40);
    EXPECT_EQ(launch.Stored().performance, 40);
    EXPECT_EQ(launch.analytics.reports, (std::vector<Reported>{{"Performance", "", 40, false}}));

    launch.engine.LoadScene("menu");
    launch.Frames(2, 0.025f);
    EXPECT_EQ(launch.closes, 1) << "the defaults need no popup";
    // 40 lies between the rates that give Low and High in the table further down.
    EXPECT_EQ(launch.Stored().preset, GraphicsPreset::Medium);
    EXPECT_EQ(launch.settings().performanceFps, 0);
    EXPECT_EQ(launch.settings().load<GameOptions>("gameOptions")->antialiasing, Antialiasing::Off);
  }
  // The player then changes an option; a later launch measures nothing and keeps it.
  {
    Launch launch(dir.path());
    GameOptions mine = GameOptions::HighSettings();
    // The Medium preset stored by the first launch comes with details 1, so applying it again
    // would overwrite this choice and fail the check below.
    mine.details = LevelOfDetails::Low;
    launch.settings().save(mine);
    launch.engine.LoadScene("intro");
    launch.Frames(10, 0.025f);
    EXPECT_FALSE(launch.benchmark->IsRunning());
    launch.engine.LoadScene("menu");
    launch.Frames(2, 0.025f);
    EXPECT_EQ(launch.closes, 0);
    EXPECT_TRUE(launch.analytics.reports.empty());
    EXPECT_EQ(launch.settings().Options().details, LevelOfDetails::Low);
    EXPECT_EQ(launch.Stored().performance, 40);
  }
}

// The sign-in picks the player's profile while the sky is drawn; the next launch starts
// on the device's again and must find the measurement there.
TEST(Benchmarks, ALaunchSignedInDuringTheMeasurementIsNotMeasuredAgain) {
  TempDir dir;
  {
    Launch launch(dir.path());
    // Replaces the profile the constructor chose, before the intro is loaded, so the measurement
    // begins on the device's profile.
    launch.settings().SetProfileId("device-1");
    launch.engine.LoadScene("intro");
    // Ten frames are only 0.25 s, so the measurement is still running when the profile changes
    // under it.
    launch.Frames(10, 0.025f);
    ASSERT_TRUE(launch.benchmark->IsRunning());
    launch.settings().SetProfileId("player-1");
    launch.Frames(200, 0.025f);
    EXPECT_FALSE(launch.benchmark->IsRunning());
    EXPECT_EQ(launch.Stored().performance, 40);
  }
  // Two more launches, so the measurement must still be found after a launch that did not measure.
  // Frames run on both profiles, and neither may start one.
  for (int next = 0; next < 2; ++next) {
    Launch launch(dir.path());
    launch.settings().SetProfileId("device-1");
    launch.engine.LoadScene("intro");
    launch.Frames(10, 0.025f);
    EXPECT_FALSE(launch.benchmark->IsRunning()) << "launch " << next + 2;
    launch.settings().SetProfileId("player-1");
    launch.Frames(200, 0.025f);
    EXPECT_TRUE(launch.analytics.reports.empty()) << "launch " << next + 2;
  }
}

// Under heavy load every frame takes long in real time while the game is given only a
// capped 0.1 s: the measurement ends after its real-time limit and judges the frames it
// counted by the real time they took. The clocks are the engine's, driven here.
TEST(Benchmarks, TheLaunchMeasurementEndsAfterItsRealTimeLimitUnderHeavyLoad) {
  struct Case {
    float realPerFrame;
    std::int32_t fps;
  };
  // One frame in 0.5 s is 2 frames a second. One in 4 s is 0.25, which has to be stored as 1,
  // since 0 would read as not measured.
  for (const Case& c : {Case{0.5f, 2}, Case{4.0f, 1}}) {
    SCOPED_TRACE(c.realPerFrame);
    TempDir dir;
    Launch launch(dir.path());
    launch.engine.LoadScene("intro");
    launch.engine.Frame(0.1f, c.realPerFrame);
    ASSERT_TRUE(launch.benchmark->IsRunning());
    // Read after the first frame, once the measurement is running, so that the time before it is
    // not held against the limit.
    const double startedAt = launch.engine.time().realtimeSinceStartup;
    const float limit = launch.benchmark->realTimeLimit;
    int frames = 0;
    // The bound of 1000 frames makes a measurement that does not end fail the checks below instead
    // of hanging the test.
    for (; launch.benchmark->IsRunning() && frames < 1000; ++frames) launch.engine.Frame(0.1f, c.realPerFrame);
    const double took = launch.engine.time().realtimeSinceStartup - startedAt;
    EXPECT_GE(took, limit - 1e-3);
    // The limit can only be noticed on a frame, so the run may pass it by less than one frame's
    // real time.
    EXPECT_LT(took, limit + c.realPerFrame) << "it ran on past its limit";
    EXPECT_LT(launch.benchmark->passedTime, launch.benchmark->length) << "game time alone would have ended it";
    EXPECT_EQ(launch.Stored().performance, c.fps);
    EXPECT_EQ(launch.settings().performanceFps, c.fps);
    EXPECT_EQ(launch.analytics.reports, (std::vector<Reported>{{"Performance", "", c.fps, false}}));
  }
}

TEST(Benchmarks, ThePresetFollowsTheFrameRateAndOnlyTheLowOneSaysSo) {
  struct Case {
    std::int32_t fps;
    GraphicsPreset preset;
    std::int32_t antialiasing, textureQuality, details;
    bool popup;
  };
  // 50 and 30 are the lowest rates tried for High and Medium, and 25 falls to Low. Only that last
  // case halves the textures, lowers the details and opens the popup.
  for (const Case& c : {Case{55, GraphicsPreset::High, Antialiasing::Medium, TextureQuality::FullSize, 1, false},
                        Case{50, GraphicsPreset::High, Antialiasing::Medium, TextureQuality::FullSize, 1, false},
                        Case{40, GraphicsPreset::Medium, Antialiasing::Off, TextureQuality::FullSize, 1, false},
                        Case{30, GraphicsPreset::Medium, Antialiasing::Off, TextureQuality::FullSize, 1, false},
                        Case{25, GraphicsPreset::Low, Antialiasing::Off, TextureQuality::HalfSize, 0, true}}) {
    SCOPED_TRACE(c.fps);
    TempDir dir;
    Launch launch(dir.path());
    // Puts the rate where the intro's measurement would leave it, so the menu can be tested alone.
    launch.settings().performanceFps = c.fps;
    launch.engine.LoadScene("menu");
    launch.Frames(2, 0.025f);
    ASSERT_TRUE(launch.settings().load<GameOptions>("gameOptions"));
    const GameOptions stored = *launch.settings().load<GameOptions>("gameOptions");
    EXPECT_EQ(stored.antialiasing, c.antialiasing);
    EXPECT_EQ(stored.textureQuality, c.textureQuality);
    EXPECT_EQ(stored.details, c.details);
    EXPECT_EQ(launch.settings().Options().details, c.details);
    EXPECT_EQ(launch.Stored().preset, c.preset);
    EXPECT_EQ(launch.popup->IsOpened(), c.popup);
    // Without a popup the check closes by itself; with one, OnClose waits until the popup is
    // closed, as the end of the loop shows.
    EXPECT_EQ(launch.closes, c.popup ? 0 : 1);
    if (!c.popup) continue;
    EXPECT_NE(launch.popup->message->text.find(" low "), std::string::npos) << launch.popup->message->text;
    launch.popup->Close();
    EXPECT_EQ(launch.closes, 1);
  }
}

TEST(Benchmarks, TheFirstRaceIsReportedAtItsFinishOrAtQuitAndOnlyOnce) {
  TempDir dir;
  Benchmarks chosen;
  // A record from an earlier launch: the race has to keep its performance of 58 when it adds its
  // own rate, and the report takes its preset name from here.
  chosen.performance = 58;
  chosen.preset = GraphicsPreset::High;
  {
    // Quit before the finish: reported unfinished, once.
    Launch launch(dir.path());
    launch.settings().saveAsJson(chosen);
    launch.engine.LoadScene("track-01");
    launch.Frames(30, 1.0f / 30);
    // The start event is raised directly, so no real race is needed to begin the measurement.
    RaceStartController::onRaceStart.Invoke();
    launch.Frames(300, 1.0f / 30);  // 30 frames a second, past the measurement
    EXPECT_EQ(launch.Stored().firstRace, 30);
    EXPECT_EQ(launch.Stored().performance, 58);
    EXPECT_TRUE(launch.analytics.reports.empty());
    // Called twice on purpose: the second call must find the race already reported and add
    // nothing.
    LogFirstRaceBenchmarkOnQuit(launch.analytics);
    LogFirstRaceBenchmarkOnQuit(launch.analytics);
    EXPECT_EQ(launch.analytics.reports, (std::vector<Reported>{{"first_race", "High", 30, false}}));
  }
  {
    // The next race is not measured again and its finish reports nothing.
    Launch launch(dir.path());
    launch.engine.LoadScene("track-01");
    launch.Frames(2, 1.0f / 30);
    RaceStartController::onRaceStart.Invoke();
    // These frames run at 60 a second, so measuring again would replace the stored 30.
    launch.Frames(300, 1.0f / 60);
    FinishLineController::onFinished.Invoke(LapResult{});
    LogFirstRaceBenchmarkOnQuit(launch.analytics);
    EXPECT_TRUE(launch.analytics.reports.empty());
    EXPECT_EQ(launch.Stored().firstRace, 30);
  }
}

TEST(Benchmarks, AFinishedFirstRaceIsReportedAtTheFinishAndPausedFramesDoNotCount) {
  TempDir dir;
  Launch launch(dir.path());
  launch.engine.LoadScene("track-01");
  launch.Frames(2, 1.0f / 30);
  RaceStartController::onRaceStart.Invoke();
  // Two seconds of racing, so that the pause falls inside the measurement.
  launch.Frames(60, 1.0f / 30);
  launch.engine.time().timeScale = 0;  // paused: frames pass without game time
  // If these 500 frames were counted against the unchanged game time, the rate would come out far
  // above 30.
  launch.Frames(500, 1.0f / 30);
  launch.engine.time().timeScale = 1;
  launch.Frames(300, 1.0f / 30);
  FinishLineController::onFinished.Invoke(LapResult{});
  LogFirstRaceBenchmarkOnQuit(launch.analytics);
  // No preset was stored in this directory, so the report names None. The single entry also shows
  // that quitting after the finish reports nothing more.
  EXPECT_EQ(launch.analytics.reports, (std::vector<Reported>{{"first_race", "None", 30, true}}));
  EXPECT_TRUE(launch.Stored().firstRaceFinished);
}

}  // namespace
