// Whole races on a shipped track: physics, the autopilot and every race rule together.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "app/headless_race.h"
#include "engine/device.h"
#include "engine/test_support.h"
#include "progress/game_settings.h"
#include "race/checkpoint_controller.h"
#include "race/penalties.h"
#include "model/track_time.h"
#include "saves/object_store.h"

#include <unistd.h>

#include <filesystem>
#include "saves/ghost_file.h"

#include <cmath>

namespace app {
namespace {

// Every race keeps its records in a data directory of its own.
class HeadlessRace : public ::testing::Test {
 protected:
  void SetUp() override { engine::SetDataDirectory(dir_.path()); }
  engine::test_support::TempDir dir_;
};

HeadlessRaceOptions Options() {
  HeadlessRaceOptions o;
  o.track = "01";
  o.seed = 11;
  return o;
}

TEST_F(HeadlessRace, CleanLapIsValidWithSplitsAndOneGhostSamplePerStep) {
  HeadlessRaceResult r = RunHeadlessRace(Options());
  ASSERT_TRUE(r.finished);
  EXPECT_TRUE(r.valid);
  EXPECT_FALSE(r.falseStart);
  EXPECT_EQ(r.penalties, 0);
  ASSERT_EQ(r.splits.size(), 3u);
  for (std::size_t i = 0; i < r.splits.size(); ++i) {
    EXPECT_EQ(r.splits[i].first, static_cast<int>(i) + 1);
    EXPECT_LT(r.splits[i].second, i + 1 < r.splits.size() ? r.splits[i + 1].second : r.raceTime);
  }
  EXPECT_GT(r.reaction, 0.0f);
  EXPECT_LT(r.reaction, 1.0f);
  // One sample per 0.02 s physics step from the frame after lights out to the finish.
  EXPECT_NEAR(r.ghostSamples, r.raceTime / 0.02f, 2);
  std::ostringstream text;
  PrintRaceResult(r, text);
  EXPECT_NE(text.str().find("Race time: 00:"), std::string::npos);
  EXPECT_NE(text.str().find("Penalty: + 0 sec\nvalid\n"), std::string::npos);
}

// Subscribed before the race scene exists, so before its clock and its end of the race:
// the lap the finish carries is the one the recorder ended on, the end of the race
// reported and the device stored. A zone entered once the line is crossed (here by that
// early listener, before the end of the race hears of the finish) changes none of it.
TEST_F(HeadlessRace, AListenerSubscribedBeforeTheEndOfTheRaceHearsTheLapItReports) {
  struct Case {
    bool cut;
    bool zoneAfterTheLine;
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    std::optional<LapResult> heard;
    engine::Subscriptions early;
    early.Add(FinishLineController::onFinished, [&](const LapResult& lap) {
      heard = lap;
      if (c.zoneAfterTheLine) PenaltyZoneController::onPenaltyZoneTriggered.Invoke();
    });
    HeadlessRaceOptions o = Options();
    o.cut = c.cut;
    const HeadlessRaceResult r = RunHeadlessRace(o);
    ASSERT_TRUE(heard.has_value()) << "cut " << c.cut;
    EXPECT_EQ(heard->isValidTime, !c.cut);
    EXPECT_EQ(r.end.valid, !c.cut);
    EXPECT_EQ(r.valid, !c.cut);
    EXPECT_FLOAT_EQ(r.end.raceTime, heard->raceTime);
    EXPECT_FLOAT_EQ(r.ghost.GetRaceTime().seconds(), heard->raceTime);
    EXPECT_EQ(heard->splits.size(), 3u);
    EXPECT_EQ(heard->penalties, 0);
    if (c.cut) continue;  // an invalid lap is not stored
    EXPECT_EQ(TrackTime(r.end.stored.RoundTime).ToMilliseconds(), TrackTime(heard->raceTime).ToMilliseconds());
    EXPECT_EQ(r.end.stored.GetGapTimes(), heard->SplitMilliseconds());
  }
}

TEST_F(HeadlessRace, MisbehaviourIsPunished) {
  HeadlessRaceOptions cut = Options();
  cut.cut = true;
  HeadlessRaceResult r = RunHeadlessRace(cut);
  EXPECT_TRUE(r.finished);
  EXPECT_FALSE(r.valid);
  std::ostringstream why;
  PrintRaceResult(r, why);
  EXPECT_NE(why.str().find("invalid: the car entered a penalty zone at 00:"), std::string::npos) << why.str();
  EXPECT_EQ(why.str().find("New best"), std::string::npos) << why.str();

  HeadlessRaceOptions scrape = Options();
  scrape.scrape = true;
  r = RunHeadlessRace(scrape);
  EXPECT_TRUE(r.finished);
  EXPECT_TRUE(r.valid);
  EXPECT_GE(r.penalties, 2);  // a second per second along the barrier

  HeadlessRaceOptions jump = Options();
  jump.falseStart = true;
  r = RunHeadlessRace(jump);
  EXPECT_TRUE(r.falseStart);
  EXPECT_TRUE(r.finished);  // the restarted race
  EXPECT_TRUE(r.valid);
}

// Leaning on a barrier can leave the autopilot stuck on it; it backs out and rejoins
// the line. The seed moves the start by up to a second; 5 once pinned the car on 06.
TEST_F(HeadlessRace, AScrapeOnEveryShippedTrackEndsAndTheRaceFinishes) {
  for (std::uint32_t seed : {1u, 5u}) {
    for (const char* track : {"01", "02", "03", "04", "05", "06", "07", "08", "09"}) {
      HeadlessRaceOptions scrape = Options();
      scrape.track = track;
      scrape.seed = seed;
      scrape.scrape = true;
      const HeadlessRaceResult r = RunHeadlessRace(scrape);
      EXPECT_TRUE(r.finished) << track << " seed " << seed;
      EXPECT_TRUE(r.valid) << track << " seed " << seed;
      EXPECT_LT(r.penalties, 30) << track << " seed " << seed << ": the lean on the barrier went on and on";
    }
  }
}

TEST_F(HeadlessRace, ARaceThatCannotFinishIsGivenUpAndSaysSo) {
  HeadlessRaceOptions stuck = Options();
  stuck.timeLimit = 6;  // nobody laps a track in six seconds
  const HeadlessRaceResult r = RunHeadlessRace(stuck);
  EXPECT_FALSE(r.finished);
  std::ostringstream text;
  PrintRaceResult(r, text);
  EXPECT_NE(text.str().find("Did not finish: given up after 00:06.000 without reaching the finish\n"), std::string::npos)
      << text.str();
}

// Each race runs in an engine of its own, so what the second sees of the first came
// through the files of the local object store, as it would in a second process.
TEST_F(HeadlessRace, SecondRaceComparesSplitsWithTheStoredBest) {
  HeadlessRaceResult first = RunHeadlessRace(Options());
  ASSERT_TRUE(first.valid);
  EXPECT_EQ(first.previousBest.RoundTime, 0);
  EXPECT_FLOAT_EQ(first.best, first.raceTime);
  std::ostringstream firstText;
  PrintRaceResult(first, firstText);
  EXPECT_NE(firstText.str().find("\nNew best time!\n"), std::string::npos) << firstText.str();
  HeadlessRaceOptions slower = Options();
  slower.skill = 0.3f;
  HeadlessRaceResult second = RunHeadlessRace(slower);
  ASSERT_EQ(second.bestSplits.size(), 3u);
  EXPECT_FLOAT_EQ(second.bestSplits[0], first.splits[0].second);
  std::ostringstream text;
  PrintRaceResult(second, text);
  EXPECT_NE(text.str().find("  + "), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\nBest: " + TrackTime(first.raceTime).ToString() + "\n"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("New best"), std::string::npos) << text.str();
  EXPECT_FLOAT_EQ(second.best, first.raceTime);  // slower: the best stays
  // The faster first lap is the stored player-best ghost.
  engine::Engine engine;
  auto ghost = GameSettings::GetInstance().getTrackGhost("track-01", ShadowType::PlayerBest);
  EXPECT_EQ(ghost.GetLength(), first.ghostSamples);
}

// A game killed between writing the best ghost and the statistics leaves the new ghost
// beside the old (here: no) statistics. The next race beats those statistics while
// being slower than the stored ghost, and the ghost must stay.
TEST_F(HeadlessRace, AStaleRecordNeverLetsASlowerLapReplaceTheBestGhost) {
  const HeadlessRaceResult fast = RunHeadlessRace(Options());
  ASSERT_TRUE(fast.valid);
  {
    engine::Engine engine;
    ASSERT_TRUE(std::filesystem::remove(GameSettings::GetInstance().getFilePath("playerStats-track-01")));
  }
  HeadlessRaceOptions slower = Options();
  slower.skill = 0.3f;
  const HeadlessRaceResult slow = RunHeadlessRace(slower);
  ASSERT_TRUE(slow.valid);
  ASSERT_GT(slow.raceTime, fast.raceTime);
  EXPECT_FLOAT_EQ(slow.best, slow.raceTime);  // the statistics take the time they beat

  engine::Engine engine;
  const auto ghost = GameSettings::GetInstance().getTrackGhost("track-01", ShadowType::PlayerBest);
  EXPECT_EQ(ghost.GetLength(), fast.ghostSamples);
  EXPECT_EQ(ghost.GetRaceTime().ToMilliseconds(), TrackTime(fast.raceTime).ToMilliseconds());
}

// A recorded lap through the ghost file: every decoded value is a running sum of deltas
// rounded to 1e-6, so it may drift from the recorded float by at most half a unit and
// half a float step per sample so far.
TEST_F(HeadlessRace, RecordedLapRoundTripsThroughTheGhostFile) {
  HeadlessRaceResult r = RunHeadlessRace(Options());
  ASSERT_GT(r.ghost.GetLength(), 1000);
  using namespace Kestrix::Saves;
  GhostFile file(r.ghost, GhostFileCompression::LZ4);
  const Bytes bytes = GhostFileSerializer::Default().serialize(file);
  EXPECT_LT(bytes.size(), r.ghost.list.size() * 32 / 2);  // delta planes compress
  const CarDataCollection read = GhostFileSerializer::Default().deserialize(bytes).ghost;
  ASSERT_EQ(read.list.size(), r.ghost.list.size());
  auto fields = [](const CarData& d) {
    return std::array<float, 8>{d.raceTime,   d.position.x, d.position.y, d.position.z,
                                d.rotation.x, d.rotation.y, d.rotation.z, d.rotation.w};
  };
  double worst = 0;
  for (std::size_t i = 0; i < read.list.size(); ++i) {
    const auto got = fields(read.list[i]);
    const auto want = fields(r.ghost.list[i]);
    for (std::size_t k = 0; k < 8; ++k) {
      const double halfStep = std::nextafter(std::fabs(want[k]) + 1.0f, 1e9f) - (std::fabs(want[k]) + 1.0f);
      const double bound = static_cast<double>(i + 1) * (0.5e-6 + halfStep);
      ASSERT_LE(std::fabs(got[k] - want[k]), bound) << "sample " << i << " field " << k;
      worst = std::max(worst, static_cast<double>(std::fabs(got[k] - want[k])));
    }
  }
  EXPECT_LT(worst, 0.05);  // a few centimetres at most over a whole lap
}

TEST_F(HeadlessRace, UnknownTrackNamesTheShippedOnes) {
  HeadlessRaceOptions o = Options();
  o.track = "nowhere";
  try {
    RunHeadlessRace(o);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Unknown track \"nowhere\" (shipped tracks: 01"), std::string::npos);
  }
}

}  // namespace
}  // namespace app
