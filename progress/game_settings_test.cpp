/*
 * Drives the settings singleton through scene loads and saves, and compares what it holds in
 * memory with what lies under the player's directory on disk. Each test takes its own scratch
 * directory and points the store at it through a Game. Building a second Game on the same
 * directory stands for the next process, which should know only what was saved. Some cases damage
 * a file between two reads to check the fallback to empty or default values.
 */
#include "progress/game_settings.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/engine.h"
#include "engine/test_support.h"
#include "progress/track_catalogue.h"

namespace {

using engine::test_support::TempDir;

// A process as the game runs it: an engine, the two track scenes, the store pointed
// at a scratch data directory under one player.
struct Game {
  // The engine member is constructed before this body runs, so the settings are first touched
  // while an engine exists. Files then land in the data directory under player-1, the path the
  // tests look in.
  explicit Game(const std::filesystem::path& data) {
    engine.RegisterScene("menu", [](engine::Scene&) {});
    engine.RegisterScene("track-harbour", [](engine::Scene&) {});
    engine.RegisterScene("track-summit", [](engine::Scene&) {});
    settings().SetDataDirectory(data);
    settings().SetProfileId("player-1");
  }
  GameSettings& settings() { return GameSettings::GetInstance(); }
  // Runs one 0.02 second frame after the request, so the assertions see the state after a step and
  // not straight after the request.
  void Load(const std::string& scene) {
    engine.LoadScene(scene);
    engine.Frame(0.02f);
  }
  engine::Engine engine;
};

// The gap times derive from the round time: 52.5 gives 17.5 for gap 1 and 26.25 for gap 2. World
// and national values all differ, so a mixed-up field shows in the comparison.
Statistic Record(const std::string& scene, float time) {
  Statistic s(scene);
  s.RoundTime = time;
  s.StartReaction = 0.3f;
  s.TopSpeed(212.0f);
  s.SetGapTime(1, time / 3);
  s.SetGapTime(2, time / 2);
  s.WorldRank = 17;
  s.NationalRank = 4;
  s.WorldRecord = 39.5f;
  s.NationalRecord = 41.0f;
  return s;
}

TEST(GameSettings, ATrackNeverRacedGivesAnEmptyRecordAndNoFile) {
  TempDir dir;
  Game game(dir.path());
  // The empty record already carries the id asked for, and the read itself must not create a file.
  const Statistic s = game.settings().getTrackStatistic("track-harbour");
  EXPECT_EQ(s.GetRoundId(), "track-harbour");
  EXPECT_EQ(s.RoundTime, 0.0f);
  EXPECT_FALSE(std::filesystem::exists(dir / "player-1" / "playerStats-track-harbour.dat"));

  const CarDataCollection ghost = game.settings().getTrackGhost("track-harbour", ShadowType::PlayerBest);
  // The ghost's id joins the scene and the shadow type, which keeps it apart from the track's
  // statistic.
  EXPECT_EQ(ghost.GetObjectId(), "track-harbour-playerBest");
  EXPECT_EQ(ghost.GetLength(), 0);
}

TEST(GameSettings, ATracksRecordTimesComeFromItsStoredStatistic) {
  TempDir dir;
  Game game(dir.path());
  TrackData track;
  // The scene is enough here, because GetRecordTimes looks the statistic up by scene alone.
  track.scene = "track-harbour";
  EXPECT_EQ(track.GetRecordTimes().world, 0.0f);
  game.settings().save(Record("track-harbour", 52.5f));
  // The same TrackData sees the new values, since each call fetches the statistic again.
  const TrackRecordTimes records = track.GetRecordTimes();
  EXPECT_EQ(records.world, 39.5f);
  EXPECT_EQ(records.national, 41.0f);
}

TEST(GameSettings, ATruncatedStatisticIsDeletedAndReadsEmpty) {
  TempDir dir;
  Game game(dir.path());
  game.settings().save(Record("track-harbour", 52.5f));
  const auto file = dir / "player-1" / "playerStats-track-harbour.dat";
  // Cutting 7 bytes leaves a file that exists but is incomplete. The next read has to return an
  // empty record and also remove the file.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 7);
  EXPECT_EQ(game.settings().getTrackStatistic("track-harbour").RoundTime, 0.0f);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(GameSettings, EachTrackSceneBringsItsRoundAndStoredRecord) {
  TempDir dir;
  Game game(dir.path());
  game.settings().save(Record("track-harbour", 52.5f));
  // The two round times differ, so a record left over from the other track cannot pass for the
  // right one.
  game.settings().save(Record("track-summit", 71.25f));
  game.Load("track-harbour");
  EXPECT_EQ(game.settings().GetRound().Id, "track-harbour");
  EXPECT_EQ(game.settings().Stats().RoundTime, 52.5f);
  EXPECT_TRUE(game.settings().IsTrackScene());
  game.Load("menu");
  EXPECT_FALSE(game.settings().IsTrackScene());
  // Leaving for the menu clears the track flag but keeps the last round; only the next track scene
  // replaces it.
  EXPECT_EQ(game.settings().GetRound().Id, "track-harbour");
  game.Load("track-summit");
  EXPECT_EQ(game.settings().GetRound().Id, "track-summit");
  const Statistic& stats = game.settings().Stats();
  EXPECT_EQ(stats.GetRoundId(), "track-summit");
  EXPECT_EQ(stats.RoundTime, 71.25f);
  EXPECT_EQ(stats.GetGapTime(2), 71.25f / 2);
  // The copying setter keeps world rank and record, not the national ones.
  EXPECT_EQ(stats.WorldRank, 17u);
  EXPECT_EQ(stats.WorldRecord, 39.5f);
  // Record set this to 4. Reading the track's statistic directly still returns national values, as
  // the record times test shows, so they are dropped on the way into Stats.
  EXPECT_EQ(stats.NationalRank, 0u);
  EXPECT_EQ(stats.TopSpeed(), 212.0f);
}

TEST(GameSettings, TheRaceRecordStartsEmptyForTheRoundAndIsResetWhole) {
  TempDir dir;
  Game game(dir.path());
  game.Load("track-harbour");
  // This is a reference into the settings, so the writes below change the held record without a
  // save.
  Statistic& actual = game.settings().ActualStats();
  EXPECT_EQ(actual.GetRoundId(), "track-harbour");
  actual.SetGapTime(1, 12.0f);
  actual.RoundTime = 50.0f;
  game.Load("track-harbour");  // a restart keeps it until the end-of-race flow resets it
  EXPECT_EQ(game.settings().ActualStats().RoundTime, 50.0f);
  const Statistic& fresh = game.settings().resetActualStatistic();
  EXPECT_EQ(fresh.RoundTime, 0.0f);
  // A gap not yet driven reads -1, which keeps it distinct from a time of zero and from the 12.0
  // set above.
  EXPECT_EQ(fresh.GetGapTime(1), -1.0f);
}

TEST(GameSettings, ANewBestIsStoredAndFoundByTheNextProcess) {
  TempDir dir;
  {
    // The inner block destroys the first Game before the second is built, so two engines never
    // overlap.
    Game first(dir.path());
    first.Load("track-harbour");
    RaceRecords& records = first.settings();
    EXPECT_EQ(records.Stats().RoundTime, 0.0f);
    records.ActualStats().RoundTime = 48.75f;
    records.ActualStats().SetGapTime(1, 16.0f);
    records.SaveStats(records.ActualStats());
    // Saving replaces the held best at once, without a scene reload.
    EXPECT_EQ(records.Stats().RoundTime, 48.75f);
  }
  Game second(dir.path());
  second.Load("track-harbour");
  EXPECT_EQ(second.settings().Stats().RoundTime, 48.75f);
  EXPECT_EQ(second.settings().Stats().GetGapTime(1), 16.0f);
  // Only the best carries over; the record of the race in progress starts at zero again.
  EXPECT_EQ(second.settings().ActualStats().RoundTime, 0.0f);
}

TEST(GameSettings, OptionsAreTheDefaultsUntilAStoredRecordLoads) {
  TempDir dir;
  {
    Game game(dir.path());
    EXPECT_EQ(game.settings().SpeedUnit(), SpeedUnit::Kmh);
    // Changing a clone leaves the held options alone until the setter hands the changed copy over.
    GameOptions changed = game.settings().Options().Clone();
    changed.UpdateSpeedUnity(SpeedUnit::Mph);
    game.settings().Options(changed);  // held, not written
    EXPECT_EQ(game.settings().SpeedUnit(), SpeedUnit::Mph);
    EXPECT_FALSE(std::filesystem::exists(dir / "player-1" / "gameOptions.dat"));
    game.settings().save(game.settings().Options());
    game.settings().save(GameplayOptions(CameraPosition::behindVehicle, GhostSetting::personalBest));
  }
  {
    Game game(dir.path());
    EXPECT_EQ(game.settings().SpeedUnit(), SpeedUnit::Mph);
    EXPECT_EQ(game.settings().Gameplay().camera, CameraPosition::behindVehicle);
  }
  // Three bytes cannot hold the record. The cut comes before the next Game is built, so that one
  // meets the damaged file and falls back to Kmh.
  std::filesystem::resize_file(dir / "player-1" / "gameOptions.dat", 3);
  Game game(dir.path());
  EXPECT_EQ(game.settings().SpeedUnit(), SpeedUnit::Kmh);
}

TEST(GameSettings, EnteringATrackSceneAppliesTheOptions) {
  TempDir dir;
  Game game(dir.path());
  std::vector<int> cameras;
  const auto token = GameplayOptions::CameraApply().Subscribe([&](int camera) { cameras.push_back(camera); });
  game.settings().Gameplay().camera = CameraPosition::underVehicle;
  game.Load("menu");
  game.Load("track-harbour");
  // Exactly one entry shows that the menu load published nothing and the track load published
  // once.
  EXPECT_EQ(cameras, (std::vector<int>{CameraPosition::underVehicle}));
  // The subscription hangs on a static channel and its handler refers to the local vector, so it
  // must end before the vector does.
  GameplayOptions::CameraApply().Unsubscribe(token);
}

// Preferences kept in memory for the migration test. Booleans are stored as 1 or 0 among the ints
// and read true only for exactly 1; strings are not kept, so reading one returns the default.
struct MapPreferences : Kestrix::Saves::PreferenceStorage {
  std::map<std::string, int> ints;
  bool GetBool(const std::string& key, bool d) const override { return GetInt(key, d ? 1 : 0) == 1; }
  void SetBool(const std::string& key, bool v) override { ints[key] = v ? 1 : 0; }
  int GetInt(const std::string& key, int d) const override { return ints.contains(key) ? ints.at(key) : d; }
  void SetInt(const std::string& key, int v) override { ints[key] = v; }
  std::string GetString(const std::string&, const std::string& d) const override { return d; }
  void SetString(const std::string&, const std::string&) override {}
  void Save() override {}
};

TEST(GameSettings, AConvertedSensitivityIsStored) {
  TempDir dir;
  {
    Game game(dir.path());
    // The multiplier follows from 0.5 + 0.75 * (2.5 - 0.5) = 2.0.
    game.settings().Options().sensitivity = 0.75f;  // an old value: multiplier 2.0 of 0.5..2.5
    MapPreferences prefs;
    prefs.ints["1.0.4_SENSITIVITY_OPTIONS"] = 1;
    // No save follows, so the value the next Game reads must have been written by the migration
    // itself.
    game.settings().MigrateSensitivityOptions(prefs, false);
  }
  Game game(dir.path());
  EXPECT_FLOAT_EQ(game.settings().Options().sensitivity, 0.5f);
}

TEST(GameSettings, ProfileIdsFromOutsideCannotLeaveTheDataDirectory) {
  TempDir dir;
  Game game(dir.path());
  EXPECT_THROW(game.settings().SetProfileId("../elsewhere"), std::invalid_argument);
  // The refused id must leave the previous profile in force, not a half-changed path.
  EXPECT_EQ(game.settings().getProfilePath(), dir / "player-1");
}

}  // namespace
