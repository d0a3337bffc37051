// Every shipped track, driven by the autopilot at three skills. Each lap runs headless at
// a fixed step, far faster than real time.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <set>

#include "scenes/track_drive.h"
#include "scenes/track_scene.h"

namespace Redirar {
namespace {

std::vector<std::shared_ptr<const Track>> ShippedTracks() {
  std::vector<std::shared_ptr<const Track>> tracks;
  for (const auto& file : TrackFiles(DefaultTracksFolder())) tracks.push_back(LoadTrack(file));
  return tracks;
}

TEST(ShippedTracks, NineOrMoreInThreeLevelsWithDistinctLayouts) {
  const auto tracks = ShippedTracks();
  ASSERT_GE(tracks.size(), 9u);
  std::map<std::string, int> perLevel;
  std::set<long> lengths;
  for (const auto& t : tracks) {
    ++perLevel[t->definition.difficulty];
    lengths.insert(std::lround(t->line.Length()));
    const auto splits = t->definition.checkpoints.size() - 1;
    EXPECT_GE(splits, 3u) << t->Name();
    EXPECT_LE(splits, 6u) << t->Name();
  }
  EXPECT_GE(perLevel["easy"], 3);
  EXPECT_GE(perLevel["medium"], 3);
  EXPECT_GE(perLevel["hard"], 3);
  EXPECT_EQ(lengths.size(), tracks.size()) << "every layout differs";
}

class EveryTrack : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryTrack, AutopilotFinishesAtEverySkillFasterWithSkillAndCleanAtHalf) {
  const auto track = LoadTrack(DefaultTracksFolder() / (GetParam() + ".json"));
  float slower = 1e9f;
  for (float skill : {0.2f, 0.5f, 0.9f}) {
    const LapResult lap = DriveLap(track, {.skill = skill});
    ASSERT_TRUE(lap.finished) << GetParam() << " at skill " << skill;
    EXPECT_EQ(lap.splits.size(), track->definition.checkpoints.size() - 1);
    EXPECT_LT(lap.time, slower) << GetParam() << " at skill " << skill;
    EXPECT_EQ(lap.penaltyZoneEntries, 0) << GetParam() << " at skill " << skill;
    if (skill == 0.5f) {
      EXPECT_EQ(lap.costlyContactSteps, 0) << GetParam() << " touched a barrier at skill 0.5";
    }
    slower = lap.time;
  }
}

std::vector<std::string> ShippedTrackNames() {
  std::vector<std::string> names;
  for (const auto& file : TrackFiles(DefaultTracksFolder())) names.push_back(file.stem().string());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryTrack, ::testing::ValuesIn(ShippedTrackNames()),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace Redirar
