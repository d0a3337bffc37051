/*
 * Checks that a small square track is read and built into the expected line and mesh, and that
 * broken input is refused with an exact message. Square() supplies a valid document. Each BadCase
 * damages its own fresh copy, which goes through ParseTrack and BuildTrack inside one try, so the
 * fault may come from either step. The last test covers a path that cannot be opened.
 */
#include "track/track_definition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "track/track.h"

namespace Redirar {
namespace {

using nlohmann::json;

json Square() {
  return json::parse(R"({
    "name": "square", "difficulty": "easy", "width": 12,
    "corners": [{"x": 0, "z": 0, "radius": 40}, {"x": 0, "z": 300, "radius": 40},
                {"x": 300, "z": 300, "radius": 40}, {"x": 300, "z": 0, "radius": 40}],
    "checkpoints": [{"position": 1, "distance": 300}, {"position": 2, "distance": 500},
                    {"position": 3, "distance": 800}, {"position": 4, "distance": 0, "finish": true}],
    "penaltyZones": [{"id": 1, "side": "right", "from": 120, "to": 170}]
  })");
}

// The curvature is sampled at 110 + 31.4 m: half a 220 m straight, then half of a 62.8 m quarter
// circle, which is the middle of a bend.
TEST(TrackDefinition, ReadsASquareAndBuildsItsLine) {
  const auto track = BuildTrack(ParseTrack(Square(), "square.json"));
  EXPECT_EQ(track->SceneName(), "track-square");
  // Four straights of 300 - 2 * 40 and four quarter circles of radius 40.
  EXPECT_NEAR(track->line.Length(), 4 * 220 + 2 * engine::kPi * 40, 1.0f);
  // The finish is written at distance 0 but must come out as a full lap, about 880 + 251 = 1131 m.
  EXPECT_NEAR(track->checkpointDistances.back(), track->line.Length(), 1e-3f);
  // A clockwise square turns right: positive curvature in the bends.
  EXPECT_NEAR(track->line.At(110 + 0.25f * engine::kPi * 40).curvature, 1 / 40.0f, 1e-4f);
  // The set sorts the names and drops repeats, so ElementsAre can list them alphabetically.
  // Square() names no run-off or barrier material, so the last two are TrackDefinition's defaults.
  std::set<std::string> materials;
  for (const auto& s : track->mesh.submeshes) materials.insert(s.material);
  EXPECT_THAT(materials, ::testing::ElementsAre("Asphalt", "Grass", "Pneu_barrier"));
}

struct BadCase {
  std::string what;
  std::function<void(json&)> spoil;
  std::string message;
};

class BadTrack : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadTrack, FailsNamingTheFileAndTheFault) {
  json document = Square();
  GetParam().spoil(document);
  try {
    BuildTrack(ParseTrack(document, "content/tracks/track-square.json"));
    FAIL() << "accepted a track with " << GetParam().what;
  } catch (const TrackFileError& e) {
    EXPECT_EQ(std::string(e.what()), "content/tracks/track-square.json: " + GetParam().message);
  }
}

// Corners and penalty zones are numbered in messages by their index from 0, checkpoints by their
// "position": changing checkpoints[1] is reported as checkpoint 2. At a right angle a bend takes
// up its own radius of each straight, so radii 40 and 300 need 340 m of the 300 m side.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadTrack,
    ::testing::Values(
        BadCase{"no corners", [](json& d) { d.erase("corners"); }, "\"corners\" is missing"},
        BadCase{"a wrong scene", [](json& d) { d["scene"] = "square"; },
                "\"scene\" must be \"track-square\", not \"square\""},
        BadCase{"a text radius", [](json& d) { d["corners"][2]["radius"] = "big"; },
                "corner 2: \"radius\" must be a number"},
        BadCase{"bends too large", [](json& d) { d["corners"][1]["radius"] = 300; },
                "the bends of corners 0 and 1 need 340 m between them but have 300 m"},
        BadCase{"two splits only", [](json& d) { d["checkpoints"].erase(0); },
                "2 split checkpoints; a track has 3 to 6"},
        BadCase{"a finish not last", [](json& d) { d["checkpoints"][3]["position"] = 0; },
                "exactly one checkpoint must be the finish, and it must have the highest position"},
        BadCase{"checkpoints out of order", [](json& d) { d["checkpoints"][1]["distance"] = 200; },
                "checkpoint 2 at 200 m does not come after the one before it"},
        BadCase{"a checkpoint past the end", [](json& d) { d["checkpoints"][2]["distance"] = 5000; },
                "checkpoint 3 at 5000 m lies beyond the track's 1131 m"},
        BadCase{"an unknown barrier", [](json& d) { d["barrier"] = "Foam"; }, "unknown barrier material \"Foam\""},
        BadCase{"a zone on both sides", [](json& d) { d["penaltyZones"][0]["side"] = "both"; },
                "penalty zone 0: a penalty zone lies on one side"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TrackDefinition, UnreadableFilesSayWhy) {
  // The inner catch checks the text, then rethrows so that EXPECT_THROW still sees the exception;
  // without the outer check, a call that threw nothing would pass.
  EXPECT_THROW(
      {
        try {
          ReadTrackFile("/nonexistent/track-x.json");
        } catch (const TrackFileError& e) {
          EXPECT_STREQ(e.what(), "/nonexistent/track-x.json: cannot be opened");
          throw;
        }
      },
      TrackFileError);
}

}  // namespace
}  // namespace Redirar
