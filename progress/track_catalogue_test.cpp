/*
 * Checks the catalogue lookups on a small hand-made set of rows, then holds the shipped content to
 * the rules that those lookups and the race depend on. The fixture mixes disabled, duplicate and
 * leaderboard-less rows, so the filters have something to skip and the first match has a rival.
 * Price and rank texts are tested here too, without the fixture. The file tests write faulty JSON
 * into a temporary directory and expect an error that names the file. The last test loads the real
 * rows and cross-checks ids, scenes, difficulties and trophy times.
 */
#include "progress/track_catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/resources.h"
#include "engine/test_support.h"

namespace {

TrackData Row(std::int32_t id, std::string scene, std::uint32_t difficulty, bool enabled = true, bool unlocked = false,
              std::string leaderboard = "lb") {
  TrackData t;
  t.id = id;
  // Copied before the next line moves the string away; in the other order the name would be taken
  // from a moved-from string.
  t.name = scene;
  t.scene = std::move(scene);
  t.difficultyId = difficulty;
  t.enabled = enabled;
  t.unlocked = unlocked;
  t.leaderboardId = std::move(leaderboard);
  t.trophyTimes = TrackTrophyTimes(60, 50, 45, 40);
  return t;
}

struct Catalogue : ::testing::Test {
  // Rows cover one case each: quarry has no leaderboard, retired is unlocked but disabled and
  // shares id 7 with the later track-late, and the two summit rows share id 3 to show which
  // duplicate wins.
  TracksListBehaviour tracks{{
      Row(1, "track-harbour", 1, true, true),
      Row(2, "track-quarry", 1, true, false, ""),
      Row(7, "track-retired", 2, false, true),
      Row(3, "track-summit", 2),
      Row(3, "track-summit-copy", 2),
      Row(7, "track-late", 3),
  }};
  // Aggregate values follow the field order of Difficulty, so level 2 opens at 8 trophies or for
  // 1234 coins, and one of its tracks costs 1500.
  DifficultiesBehaviour difficulties{{{1, "Rookie", "", "", 0, 0, 500}, {2, "Pro", "", "", 8, 1234, 1500}}};

  static std::vector<std::string> Scenes(const std::vector<TrackData>& rows) {
    std::vector<std::string> scenes;
    for (const TrackData& t : rows) scenes.push_back(t.scene);
    return scenes;
  }
};

TEST_F(Catalogue, LookupsSeeEnabledRowsOnlyAndTheFirstMatchWins) {
  EXPECT_EQ(tracks.getTrack(3).scene, "track-summit");
  EXPECT_EQ(tracks.getTrack(7).scene, "track-late");  // the disabled 7 before it is invisible
  EXPECT_EQ(tracks.getTrackByScene("track-quarry").id, 2);
  // The row exists but is disabled, so it fails in the same way as a scene that is not in the
  // list.
  EXPECT_THROW(tracks.getTrackByScene("track-retired"), UnknownTrackScene);
  try {
    tracks.getTrack(99);
    // Reached only when nothing was thrown. The try block is used instead of EXPECT_THROW because
    // the exception's own fields are checked as well.
    FAIL();
  } catch (const UnknownTrack& e) {
    EXPECT_EQ(e.trackId, 99);
  }
  try {
    tracks.getTrackByScene("Track-Harbour");
    FAIL();
  } catch (const UnknownTrackScene& e) {
    EXPECT_EQ(e.sceneName, "Track-Harbour");
    EXPECT_STREQ(e.what(), "Uknown track \"Track-Harbour\"");
  }
  const TracksList& list = tracks;  // the race's view
  EXPECT_EQ(list.getTrackByScene("track-harbour").id, 1);
}

TEST_F(Catalogue, ListsKeepFileOrderAndAreFreshCopies) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Scenes(tracks.getEnabledTracks()),
            (V{"track-harbour", "track-quarry", "track-summit", "track-summit-copy", "track-late"}));
  EXPECT_EQ(Scenes(tracks.getTracks(2)), (V{"track-summit", "track-summit-copy"}));
  // A difficulty without tracks gives an empty list, not an exception.
  EXPECT_TRUE(tracks.getTracks(9).empty());
  // The retired row is unlocked as well, but being disabled keeps it out.
  EXPECT_EQ(Scenes(tracks.getUnlockedTracks()), (V{"track-harbour"}));
  EXPECT_EQ(Scenes(tracks.getEnabledLeaderboardTracks()),
            (V{"track-harbour", "track-summit", "track-summit-copy", "track-late"}));
  // Changing a returned row must not reach the catalogue, so the next lookup still finds the old
  // scene.
  auto copy = tracks.getEnabledTracks();
  copy[0].scene = "changed";
  EXPECT_EQ(tracks.getTrack(1).scene, "track-harbour");
}

TEST_F(Catalogue, DifficultiesAndTheirPrices) {
  EXPECT_EQ(difficulties.getDifficulty(2).trophyRequirement, 8u);
  EXPECT_EQ(difficulties.GetTrackPrice(2).value(), 1500u);
  try {
    // The price goes through getDifficulty, so an unknown level throws and never yields a price of
    // zero.
    difficulties.GetTrackPrice(5);
    FAIL();
  } catch (const UnknownDifficulty& e) {
    EXPECT_EQ(e.difficultyId, 5u);
    EXPECT_STREQ(e.what(), "UnknownDifficulty 5");
  }
}

TEST(TrackPrice, GroupsDigitsWithANoBreakSpace) {
  const std::string nbsp = "\u00A0";
  EXPECT_EQ(TrackPrice(1234).ToString(), "1" + nbsp + "234");
  EXPECT_EQ(TrackPrice(999).ToString(), "999");
  EXPECT_EQ(TrackPrice(0).ToString(), "");
  EXPECT_EQ(std::string(TrackPrice(1234567)), "1" + nbsp + "234" + nbsp + "567");
  // Six digits divide evenly into groups, the case where a careless rule would put a separator in
  // front of the first digit.
  EXPECT_EQ(TrackPrice(100000).ToString(), "100" + nbsp + "000");
}

TEST(TrackRank, PlacementsAndDifferences) {
  EXPECT_EQ(TrackRank::CreateEmpty().ToString(), "---");
  EXPECT_EQ(TrackRank(0).ToPlacement(), "---");
  const std::vector<std::pair<std::uint32_t, std::string>> placements = {
      {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},    {11, "11th"},   {12, "12th"},
      {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"},  {101, "101st"}, {111, "111st"},
      {112, "112nd"}, {1234, "1\u00A0234th"},
  };
  for (const auto& [rank, text] : placements) EXPECT_EQ(TrackRank(rank).ToPlacement(), text) << rank;
  EXPECT_EQ((TrackRank(10) - TrackRank(4)).GetValue(), 6u);
  // 4 - 10 wraps in 32 bits to 4294967296 - 6, which stays positive because the rank is unsigned.
  EXPECT_EQ((TrackRank(4) - TrackRank(10)).GetValue(), 4294967290u);
  EXPECT_EQ(TrackRank(0).CompareTo(TrackRank(1)), -1);
  EXPECT_EQ(static_cast<std::int32_t>(TrackRank(7)), 7);
}

TEST(CatalogueFiles, AFaultNamesTheFile) {
  engine::test_support::TempDir dir;
  const auto file = dir / "tracks.json";
  // Well-formed JSON whose row stops after the scene; the error has to name the track as well as
  // the file.
  engine::test_support::WriteFile(file, R"({"tracks": [{"id": 1, "name": "A", "scene": "track-a"}]})");
  try {
    LoadTracks(file);
    FAIL();
  } catch (const CatalogueFileError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("track-a"), std::string::npos) << e.what();
  }
  EXPECT_THROW(LoadDifficulties(dir / "missing.json"), CatalogueFileError);
  // Here the JSON parses too, but "tracks" is a number where a list of rows is needed.
  engine::test_support::WriteFile(file, "{\"tracks\": 3}");
  EXPECT_THROW(LoadTracks(file), CatalogueFileError);
}

TEST(ShippedCatalogue, MeetsTheInvariantsTheCodeReliesOn) {
  const std::vector<TrackData> tracks = ShippedTracks();
  const DifficultiesBehaviour difficulties(ShippedDifficulties());
  ASSERT_EQ(difficulties.difficulties.size(), 3u);
  std::set<std::int32_t> ids;
  std::set<std::string> scenes;
  std::set<std::uint32_t> difficultyIds;
  // insert reports false in second when the id is already in the set, which is how duplicates show
  // up here and below.
  for (const Difficulty& d : difficulties.difficulties) EXPECT_TRUE(difficultyIds.insert(d.id).second) << d.id;
  for (const TrackData& t : tracks) {
    EXPECT_TRUE(ids.insert(t.id).second) << t.id;
    EXPECT_TRUE(scenes.insert(t.scene).second) << t.scene;
    EXPECT_TRUE(IsTrackSceneName(t.scene)) << t.scene;
    EXPECT_NO_THROW(difficulties.getDifficulty(t.difficultyId)) << t.scene;
    const TrackTrophyTimes& times = t.trophyTimes;
    // Equal neighbours are allowed, but platinum must be above zero because a time of zero counts
    // as no race at all.
    EXPECT_TRUE(times.bronze >= times.silver && times.silver >= times.gold && times.gold >= times.platinum &&
                times.platinum > 0)
        << t.scene;
    // Strictly above bronze, so a race that only just earns bronze is still faster than the upload
    // limit.
    EXPECT_GT(t.requiredTimeForUpload, times.bronze) << t.scene;
    if (t.enabled) {
      EXPECT_TRUE(std::filesystem::exists(engine::ContentDirectory() / "tracks" / (t.scene + ".json"))) << t.scene;
    }
  }
  const TracksListBehaviour list(tracks);
  // getTracks leaves out disabled rows, so this counts three enabled tracks for each level.
  for (const Difficulty& d : difficulties.difficulties) EXPECT_EQ(list.getTracks(d.id).size(), 3u) << d.name;
  EXPECT_FALSE(list.getUnlockedTracks().empty());
  // Levels open one after another.
  EXPECT_EQ(difficulties.getDifficulty(1).trophyRequirement, 0u);
  EXPECT_LT(difficulties.getDifficulty(2).trophyRequirement, difficulties.getDifficulty(3).trophyRequirement);
}

}  // namespace
