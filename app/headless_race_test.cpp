// Whole races on a shipped track: physics, the autopilot and every race rule together.
#include <gtest/gtest.h>

#include <sstream>

#include "app/headless_race.h"
#include "race/race_records.h"

namespace app {
namespace {

HeadlessRaceOptions Options() {
  HeadlessRaceOptions o;
  o.track = "01";
  o.seed = 11;
  return o;
}

TEST(HeadlessRace, CleanLapIsValidWithSplitsAndOneGhostSamplePerStep) {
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

TEST(HeadlessRace, MisbehaviourIsPunished) {
  HeadlessRaceOptions cut = Options();
  cut.cut = true;
  HeadlessRaceResult r = RunHeadlessRace(cut);
  EXPECT_TRUE(r.finished);
  EXPECT_FALSE(r.valid);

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

TEST(HeadlessRace, SecondRaceComparesSplitsWithTheStoredBest) {
  InMemoryRaceRecords records("track-01");
  HeadlessRaceResult first = RunHeadlessRace(Options(), &records);
  ASSERT_TRUE(first.valid);
  EXPECT_FLOAT_EQ(records.Stats().RoundTime, first.raceTime);
  records.ActualStats() = Statistic("track-01");
  HeadlessRaceOptions slower = Options();
  slower.skill = 0.3f;
  HeadlessRaceResult second = RunHeadlessRace(slower, &records);
  ASSERT_EQ(second.bestSplits.size(), 3u);
  EXPECT_FLOAT_EQ(second.bestSplits[0], first.splits[0].second);
  std::ostringstream text;
  PrintRaceResult(second, text);
  EXPECT_NE(text.str().find("  + "), std::string::npos) << text.str();
  EXPECT_FLOAT_EQ(records.Stats().RoundTime, first.raceTime);  // slower: the best stays
}

TEST(HeadlessRace, UnknownTrackNamesTheShippedOnes) {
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
