// Every shipped track, driven by the autopilot at three skills. Each lap runs headless at
// a fixed step, far faster than real time.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <set>

#include "scenes/track_drive.h"
#include "scenes/track_scene.h"

namespace Redirar {
namespace {

// Reads and builds the tracks from disk on each call, so a test that calls this pays for the
// meshes too. A faulty file throws out of LoadTrack and fails the test.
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
    // Lengths are compared to the whole metre: 2399.8 m and 2400.3 m both become 2400 and would
    // count as one layout.
    lengths.insert(std::lround(t->line.Length()));
    // The finish is a checkpoint as well, so five checkpoints give four splits. ParseTrack lets no
    // track through without a finish, so the subtraction cannot wrap below zero.
    const auto splits = t->definition.checkpoints.size() - 1;
    EXPECT_GE(splits, 3u) << t->Name();
    EXPECT_LE(splits, 6u) << t->Name();
  }
  EXPECT_GE(perLevel["easy"], 3);
  EXPECT_GE(perLevel["medium"], 3);
  EXPECT_GE(perLevel["hard"], 3);
  EXPECT_EQ(lengths.size(), tracks.size()) << "every layout differs";
}

// True when (x, z) lies on a triangle of the mesh's ground beside the road.
bool OnGround(const TrackMesh& mesh, float x, float z) {
  for (const Submesh& s : mesh.submeshes) {
    if (s.material == "Asphalt" || IsBarrierMaterial(s.material)) continue;
    for (std::uint32_t k = s.firstIndex; k < s.firstIndex + s.indexCount; k += 3) {
      const engine::Vector3 &a = mesh.vertices[mesh.indices[k]], &b = mesh.vertices[mesh.indices[k + 1]],
                            &c = mesh.vertices[mesh.indices[k + 2]];
      if (std::abs(a.x - x) > 20 || std::abs(a.z - z) > 20) continue;
      auto side = [](const engine::Vector3& p, const engine::Vector3& q, float px, float pz) {
        return (q.x - p.x) * (pz - p.z) - (q.z - p.z) * (px - p.x);
      };
      const float d1 = side(a, b, x, z), d2 = side(b, c, x, z), d3 = side(c, a, x, z);
      // Both signs are accepted, so the winding of the triangle does not matter, and a zero counts
      // as inside, so a point on a shared edge is found.
      if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
    }
  }
  return false;
}

// Where a kerb begins or ends the ground beside the road goes on without a gap (a gap
// shows the sky through the ground, and a wheel over it finds nothing under it).
TEST(ShippedTracks, NoHoleInTheGroundWhereAKerbBeginsOrEnds) {
  for (const auto& t : ShippedTracks()) {
    const auto& points = t->line.Points();
    int transitions = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      for (int side = 0; side < 2; ++side) {
        if (t->samples[i].kerb[side] == t->samples[i + 1].kerb[side]) continue;
        ++transitions;
        const float at = (points[i].distance + points[i + 1].distance) / 2;
        const float halfWidth = (points[i].halfWidth + points[i + 1].halfWidth) / 2;
        // Halfway between a sample with a kerb and one without, the 1.2 m kerb has narrowed to 0.6
        // m, so a point 0.3 m past the road's edge falls within the kerb's triangle.
        const engine::Vector3 p = t->RoadPoint(at, (side == 0 ? -1.0f : 1.0f) * (halfWidth + 0.3f));
        EXPECT_TRUE(OnGround(t->mesh, p.x, p.z)) << t->Name() << " at " << at << " m, side " << side;
      }
    }
    EXPECT_GT(transitions, 0) << t->Name() << " has no kerb";
  }
}

class EveryTrack : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryTrack, AutopilotFinishesAtEverySkillFasterWithSkillAndCleanAtHalf) {
  const auto track = LoadTrack(DefaultTracksFolder() / (GetParam() + ".json"));
  // Time of the lap before, at the lower skill. The huge start value lets the first lap pass, and
  // the skills must stay in rising order for the comparison to hold.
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

// Reads only the file names; each track is loaded later, inside its own test.
std::vector<std::string> ShippedTrackNames() {
  std::vector<std::string> names;
  for (const auto& file : TrackFiles(DefaultTracksFolder())) names.push_back(file.stem().string());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryTrack, ::testing::ValuesIn(ShippedTrackNames()),
                         [](const auto& info) {
                           std::string name = info.param;
                           // GoogleTest takes only letters, digits and underscores in a test name,
                           // so track-oval becomes trackoval. Two files that differ in dashes
                           // alone would clash.
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace Redirar
