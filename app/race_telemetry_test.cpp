// The race's telemetry as a tool outside the game reads it: a line per frame with the
// car's place, heading and whether the lights are out, and the result at the finish.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/race_telemetry.h"
#include "engine/game_object.h"
#include "engine/test_support.h"
#include "race/race_fixture.h"

namespace app {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::istringstream in(engine::test_support::ReadFile(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RaceTelemetry, ReportsTheCarEveryFrameAndTheResultAtTheFinish) {
  // Both passes touch the barrier, but only the second enters a penalty zone. Each has its own
  // folder, because the telemetry appends and would otherwise mix the two runs.
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "through a penalty zone" : "clean");
    engine::test_support::TempDir dir;
    RaceFixture f;
    f.car->transform().SetPosition({3, 0.5f, 7});
    f.car->AddComponent<RaceTelemetry>(dir / "telemetry.txt");
    // These frames run before the lights go out, so the first line must report 0 for them.
    f.Frames(2);
    f.RunToLightsOut();
    f.Frames(1);
    f.Touch("Pneu_barrier (Instance)");
    if (cut) PenaltyZoneController::onPenaltyZoneTriggered.Invoke();
    // The splits are passed in order before the finish line, as a whole lap would do.
    for (int p : {1, 2, 3}) f.Enter(*f.splits[p]);
    f.Enter(*f.finish);

    const std::vector<std::string> lines = Lines(dir / "telemetry.txt");
    // Two frames before the lights, one after them and the finish line make at least four.
    ASSERT_GE(lines.size(), 4u);
    std::istringstream first(lines.front());
    std::string kind, mode;
    double time;
    float x, y, z, fx, fy, fz, speed;
    int lightsOut;
    first >> kind >> time >> x >> y >> z >> fx >> fy >> fz >> speed >> lightsOut >> mode;
    EXPECT_EQ(kind, "car");
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_FLOAT_EQ(z, 7);
    EXPECT_FLOAT_EQ(fz, 1) << "the nose along +z";
    EXPECT_EQ(lightsOut, 0);
    EXPECT_EQ(mode, "none") << "a car without dynamics";
    // The line before the finish is the last car line; its closing fields are the lights flag and
    // the controller mode.
    EXPECT_NE(lines[lines.size() - 2].find(" 1 none"), std::string::npos) << "lights out: " << lines[lines.size() - 2];
    std::istringstream last(lines.back());
    float raceTime, penalties;
    int valid;
    last >> kind >> raceTime >> penalties >> valid;
    EXPECT_EQ(kind, "finish");
    // The time is written with three decimals, hence the tolerance of a millisecond.
    EXPECT_NEAR(raceTime, f.clock->ActualTime(), 0.001f);
    EXPECT_EQ(penalties, 1) << "the barrier";
    // The penalty zone costs validity and no seconds: the penalty stays 1 in both passes.
    EXPECT_EQ(valid, cut ? 0 : 1);
  }
}

}  // namespace
}  // namespace app
