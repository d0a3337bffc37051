/*
 * Checks CompareLaps on laps whose outcome is known beforehand. The first two tests build laps on
 * an oval with a later start or a slower arc, so the expected seconds and speeds can be worked out
 * by hand. The third passes in ghosts that have to be refused and matches the exception's message.
 * The last compares two shipped trophy ghosts and takes the expected times from the track
 * catalogue, so it needs the content directory.
 */
#include "ghosts/lap_comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/resources.h"
#include "ghosts/constructed_lap.h"
#include "saves/byte_files.h"
#include "saves/object_record.h"
#include "track/track.h"
#include "scenes/track_scene.h"

namespace Redirar {
namespace {

TEST(LapComparison, TheSameLapLaterAndOnAnotherLineIsBehindByTheSameTimeEverywhere) {
  const auto track = Oval();
  const CarDataCollection reference = ConstructedLap(*track);
  const CarDataCollection late = ConstructedLap(*track, 3.0f, 0.5f);
  const LapComparison c = CompareLaps(late, reference, *track);

  ASSERT_GT(c.distance.size(), 1000u);
  EXPECT_FLOAT_EQ(c.distance.front(), track->definition.gridDistance);
  EXPECT_FLOAT_EQ(c.distance.back(), track->checkpointDistances.back());
  EXPECT_FLOAT_EQ(c.difference.front(), 0);  // both stand on the grid at lights out
  // Point 0 is left out because both laps are there at race time 0; the late lap already has its
  // whole 0.5 s at the next point, 2 m on.
  for (std::size_t i = 1; i < c.distance.size(); ++i) {
    ASSERT_NEAR(c.difference[i], 0.5f, 1e-3f) << "at " << c.distance[i] << " m";
    // Standing on the grid half a second longer is slower off the line, and only there.
    if (c.distance[i] > c.distance.front() + 10) {
      // Speed is averaged over 8 m either side, so beyond 10 m the wait on the grid has left the
      // window.
      ASSERT_NEAR(c.lap.speed[i], c.reference.speed[i], 1.0f) << "at " << c.distance[i] << " m";
    }
  }
  EXPECT_NEAR(c.finalDifference, late.GetRaceTime().seconds() - reference.GetRaceTime().seconds(), 1e-5f);
  ASSERT_EQ(c.splits.size(), 3u);
  for (const SplitMark& split : c.splits) EXPECT_NEAR(split.difference, 0.5f, 1e-3f);
  // Half a second lost at the lights is no corner's doing.
  EXPECT_TRUE(c.costliest.empty());
  // The speeds come out as driven: 216 km/h on the straights, 108 in the bends.
  EXPECT_NEAR(*std::max_element(c.reference.speed.begin(), c.reference.speed.end()), 216, 1);
  EXPECT_NEAR(*std::min_element(c.reference.speed.begin() + 10, c.reference.speed.end()), 108, 1);
}

TEST(LapComparison, ALapSlowerInOneCornerLosesThereAndNowhereElse) {
  const auto track = Oval();
  const CarDataCollection reference = ConstructedLap(*track);
  // A lap against itself gives the corners' stretches, which are needed to place the slow arc
  // before the slow lap can be built.
  const LapComparison plain = CompareLaps(reference, reference, *track);
  ASSERT_EQ(plain.corners.size(), 4u);
  EXPECT_TRUE(plain.costliest.empty());
  const CornerLoss& second = plain.corners[1];
  // Through the second bend's own arc only, at 80 % of the speed.
  float arcFrom = 1e9f, arcTo = 0;
  // Uses the curvature limit of the corner search, 1/600 per metre, so the arc found is the part
  // of the stretch that counts as bend.
  for (std::size_t i = 0; i < plain.distance.size(); ++i) {
    const float s = plain.distance[i];
    if (s > second.from && s < second.to && std::abs(track->line.At(track->line.Wrap(s)).curvature) > 1.0f / 600)
      arcFrom = std::min(arcFrom, s), arcTo = std::max(arcTo, s);
  }
  const CarDataCollection slow =
      ConstructedLap(*track, 0, 0, [&](float s) { return s > arcFrom && s < arcTo ? 0.8f : 1.0f; });
  const LapComparison c = CompareLaps(slow, reference, *track);

  // 30 m/s against 24 m/s over the arc.
  const float expected = (arcTo - arcFrom) / 24 - (arcTo - arcFrom) / 30;
  // An arc of 120 m would take 5 s instead of 4 s, a loss of 1 s.
  EXPECT_NEAR(c.finalDifference, expected, 0.03f);
  for (std::size_t i = 0; i < c.distance.size(); ++i) {
    // No loss before the arc and the full loss after it; NAN marks the points in between, with 2 m
    // to spare at each end, where the difference is still growing and is not checked.
    const float expectedHere = c.distance[i] < arcFrom - 2 ? 0 : c.distance[i] > arcTo + 2 ? c.finalDifference : NAN;
    if (!std::isnan(expectedHere)) {
      ASSERT_NEAR(c.difference[i], expectedHere, 1e-3f) << "at " << c.distance[i] << " m";
    }
  }
  ASSERT_EQ(c.costliest.size(), 1u);
  EXPECT_EQ(c.costliest[0].number, 2);
  EXPECT_NEAR(c.costliest[0].timeLost, c.finalDifference, 1e-4f);
  EXPECT_GT(c.costliest[0].apex, arcFrom);
  EXPECT_LT(c.costliest[0].apex, arcTo);
  for (const CornerLoss& corner : c.corners)
    if (corner.number != 2) {
      EXPECT_NEAR(corner.timeLost, 0, 1e-3f) << "corner " << corner.number;
    }
  // Points lie one step apart from the grid on, so the apex's offset divided by the step is its
  // index: 200 m past the grid is point 100.
  const auto apex = static_cast<std::size_t>(std::lround((c.costliest[0].apex - c.distance.front()) / c.step));
  EXPECT_NEAR(c.lap.speed[apex], 86.4f, 1);
  EXPECT_NEAR(c.reference.speed[apex], 108, 1);
}

TEST(LapComparison, ARefusedLapSaysWhy) {
  const auto track = Oval();
  const CarDataCollection lap = ConstructedLap(*track);
  CarDataCollection empty, halfway = lap, broken = lap;
  halfway.list.resize(lap.list.size() / 2);
  broken.list[100].position.x = NAN;
  const struct {
    const CarDataCollection* ghost;
    const char* why;
  } cases[] = {{&empty, "without samples"}, {&halfway, "before the finish line"}, {&broken, "not finite"}};
  // Each ghost is tried on both sides, as CompareLaps follows the lap and the reference
  // separately.
  for (const auto& c : cases) {
    for (const bool asReference : {false, true}) {
      try {
        CompareLaps(asReference ? lap : *c.ghost, asReference ? *c.ghost : lap, *track);
        ADD_FAILURE() << "compared a lap " << c.why;
      } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
      }
    }
  }
}

CarDataCollection ShippedGhost(const std::string& scene, const std::string& trophy) {
  const auto path = engine::ContentDirectory() / "Shadows" / scene / (scene + "-" + trophy + ".dat");
  return Kestrix::Saves::ReadObjectRecord<CarDataCollection>(Kestrix::Saves::ReadBytesFile(path.string()));
}

float TrophyTime(const std::string& scene, const std::string& trophy) {
  std::ifstream in(engine::ContentDirectory() / "catalogue/tracks.json");
  const nlohmann::json catalogue = nlohmann::json::parse(in);
  for (const auto& t : catalogue.at("tracks"))
    if (t.at("scene") == scene) return t.at("trophyTimes").at(trophy).get<float>();
  throw std::runtime_error("no track " + scene);
}

// The shipped trophy ghosts are autopilot laps: platinum on the limit, bronze at a
// quarter of its skill.
TEST(LapComparison, ACarefulAutopilotLapLosesItsTimeInTheCorners) {
  const auto track = LoadTrack(DefaultTracksFolder() / "track-03.json");
  const CarDataCollection bronze = ShippedGhost("track-03", "bronze"), platinum = ShippedGhost("track-03", "platinum");
  const LapComparison c = CompareLaps(bronze, platinum, *track);

  EXPECT_NEAR(c.finalDifference, TrophyTime("track-03", "bronze") - TrophyTime("track-03", "platinum"), 0.001f);
  // Every second after the launch is some corner's.
  float sum = 0;
  for (const CornerLoss& corner : c.corners) sum += corner.timeLost;
  const auto launchEnd = static_cast<std::size_t>(std::lround((c.corners.front().from - c.distance.front()) / c.step));
  EXPECT_NEAR(c.corners.front().from, c.distance.front() + 20, c.step);
  // Neighbouring corners share their boundary point, so the sum telescopes: differences of 0.2,
  // 0.9 and 1.5 s at three boundaries give 0.7 + 0.6 = 1.5 - 0.2.
  EXPECT_NEAR(sum, c.finalDifference - c.difference[launchEnd], 1e-3f);
  ASSERT_EQ(c.costliest.size(), 3u);
  for (const CornerLoss& corner : c.costliest) {
    SCOPED_TRACE("corner " + std::to_string(corner.number));
    EXPECT_GT(corner.timeLost, 0.1f);
    // Slower through the bend itself, and on the brakes for it before the faster lap is.
    const auto apex = static_cast<std::size_t>(std::lround((corner.apex - c.distance.front()) / c.step));
    EXPECT_LT(c.lap.speed[apex], c.reference.speed[apex]);
    // Where a lap starts braking for this corner: the first zone that overlaps the stretch up to
    // the apex, which may begin before the stretch does. Without one the apex itself is returned,
    // so a lap that only lifts off counts as braking latest.
    auto brakingInto = [&](const LapTrace& trace) {
      for (const BrakingZone& zone : trace.braking)
        if (zone.to >= corner.from && zone.from <= corner.apex) return zone.from;
      return corner.apex;
    };
    EXPECT_LT(brakingInto(c.lap), brakingInto(c.reference));
  }
  // The largest loss has to beat an even share: 6 s over 12 corners would ask for more than 0.5 s.
  EXPECT_GT(c.costliest[0].timeLost, c.finalDifference / static_cast<float>(c.corners.size()));
}

}  // namespace
}  // namespace Redirar
