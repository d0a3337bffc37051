/*
 * Loads the shipped tracks, builds their scenery boxes from the model files and checks where the
 * grandstands stand. The flat list from TracksideScenery is first regrouped into stands, then each
 * stand's boxes are projected onto the track's line and compared with the barrier distance beside
 * it. It needs the content directory, with both tracks and models.
 */
#include "track/trackside_scenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/resources.h"
#include "track/track.h"

namespace Redirar {
namespace {

std::vector<std::shared_ptr<const Track>> ShippedTracks() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(engine::ContentDirectory() / "tracks"))
    if (entry.path().filename().string().starts_with("track-") && entry.path().extension() == ".json")
      files.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the order of the tracks the same from run to
  // run.
  std::sort(files.begin(), files.end());
  std::vector<std::shared_ptr<const Track>> tracks;
  for (const auto& file : files) tracks.push_back(LoadTrack(file));
  return tracks;
}

// Every grandstand on every shipped track, as the scenery's models place it: four tiers
// running along the road, each 24 m long, stepping up away from it, all behind the
// barrier, under a roof that clears the top tier.
TEST(TracksideScenery, EveryShippedGrandstandRunsAlongTheRoadBehindItsBarrier) {
  int seen = 0;
  for (const auto& track : ShippedTracks()) {
    SCOPED_TRACE(track->SceneName());
    const auto& points = track->line.Points();
    struct Stand {
      engine::Vector3 at;  // its first box's centre
      std::vector<engine::OrientedBox> tiers, roofs;
    };
    std::vector<Stand> stands;
    for (const TracksideBox& part : TracksideScenery(*track)) {
      if (part.kind != TracksideBox::Kind::Stand && part.kind != TracksideBox::Kind::Roof) continue;
      // Boxes of one prop arrive one after another, so a box more than 30 m from the current
      // stand's first box starts a new stand. BuildScenery leaves at least 280 m along the line
      // between stands.
      if (stands.empty() || engine::Vector3::Distance(stands.back().at, part.box.center) > 30)
        stands.push_back({part.box.center, {}, {}});
      (part.kind == TracksideBox::Kind::Stand ? stands.back().tiers : stands.back().roofs).push_back(part.box);
    }
    for (const Stand& stand : stands) {
      // These counts must hold before front() is used below; a failed ASSERT leaves the test.
      ASSERT_EQ(stand.tiers.size(), 4u);
      ASSERT_EQ(stand.roofs.size(), 1u);
      const Race::DrivingLine::Projection where = track->line.Project(stand.tiers.front().center);
      const auto near = std::lower_bound(points.begin(), points.end(), where.distance,
                                         [](const Race::LinePoint& q, float d) { return q.distance < d; });
      // lower_bound gives the first point at or past the stand's distance, or the end when there
      // is none, so the index is held to the last point.
      const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(near - points.begin()), points.size() - 1);
      // Index 0 is the left run-off and 1 the right, with positive lateral to the right. The 10
      // matches the fallback BuildScenery uses for a point without a sample.
      const float barrier = points[i].halfWidth + (i < track->samples.size() ? track->samples[i].runOff[where.lateral > 0] : 10);
      float lastOut = 0, lastTop = 0;
      std::vector<engine::OrientedBox> boxes = stand.tiers;
      boxes.push_back(stand.roofs.front());
      for (const engine::OrientedBox& box : boxes) {
        for (float x : {-1.0f, 1.0f})
          for (float y : {-1.0f, 1.0f})
            for (float z : {-1.0f, 1.0f}) {
              const engine::Vector3 corner =
                  box.center + box.rotation * engine::Vector3{x * box.halfExtents.x, y * box.halfExtents.y, z * box.halfExtents.z};
              EXPECT_GT(std::abs(track->line.Project(corner).lateral), barrier) << "a corner on the road's side of the barrier";
            }
      }
      for (const engine::OrientedBox& tier : stand.tiers) {
        // Its long side along the road.
        const engine::Vector3& h = tier.halfExtents;
        // The longer horizontal side is taken as the length. The dot product below is made
        // absolute because stands on the left are turned about; 0.95 allows roughly 18 degrees off
        // the road's direction.
        const engine::Vector3 length = tier.rotation * (h.x > h.z ? engine::Vector3{1, 0, 0} : engine::Vector3{0, 0, 1});
        EXPECT_NEAR(std::max(h.x, h.z), 12, 0.01f);
        EXPECT_GT(std::abs(length.Dot(points[i].forward)), 0.95f) << "a tier standing end-on to the road";
        // Each one further out and higher than the one before.
        const float out = std::abs(track->line.Project(tier.center).lateral), top = tier.center.y + h.y;
        EXPECT_GT(out, lastOut);
        EXPECT_GT(top, lastTop);
        lastOut = out;
        lastTop = top;
      }
      const engine::OrientedBox& roof = stand.roofs.front();
      // After the loop lastTop holds the last tier's top, so the roof's underside must be over
      // half a metre above it.
      EXPECT_GT(roof.center.y - roof.halfExtents.y, lastTop + 0.5f) << "the roof through the top tier";
      ++seen;
    }
  }
  // BuildScenery skips a stand that has no clear spot, so without this minimum the test could pass
  // having checked none.
  EXPECT_GE(seen, 9);
}

}  // namespace
}  // namespace Redirar
