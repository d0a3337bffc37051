// The results widgets and screens: counting numbers, rank badges, the trophy splash's
// pages, the statistics screen, and the milestones a race reports.
#include <gtest/gtest.h>

#include "endrace/end_race_rewards.h"
#include "endrace/race_stats_behaviour.h"
#include "endrace/rolling_number.h"
#include "endrace/singleplayer_splash_screen.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/preferences.h"
#include "engine/test_support.h"
#include "engine/ui/graphic.h"
#include "progress/game_progress.h"
#include "saves/player_preferences.h"
#include "services/recording_analytics.h"

namespace {

// Each test gets its own engine with an empty scene already loaded, since the helpers create their
// objects in the active scene.
struct Widgets : ::testing::Test {
  Widgets() {
    engine.RegisterScene("results", [](engine::Scene&) {});
    engine.LoadScene("results");
  }
  engine::Scene& scene() { return engine.ActiveScene(); }
  engine::Text& NewText(const std::string& name) { return scene().CreateObject(name).AddComponent<engine::Text>(); }
  RollingNumber& Number(std::shared_ptr<const RollingNumberFormat> format = std::make_shared<RollingNumberFormat>()) {
    engine::Text& text = NewText("number");
    return text.gameObject().AddComponent<RollingNumber>(&text, std::move(format));
  }
  engine::Engine engine;
};

// One second over 100 units makes a tick of 0.01 s, so each 0.1 s frame moves the count by 10. The
// tenth frame reaches 100 and ends the count; the two after it check that nothing runs past the
// target.
TEST_F(Widgets, ARollingNumberCountsFrameByFrameAndStopsAtItsTarget) {
  RollingNumber& n = Number();
  n.SetImmediateNumber(0);
  n.SetNumber(100, 1);
  std::vector<std::int64_t> shown;
  for (int frame = 0; frame < 12; ++frame) {
    engine.Frame(0.1f);
    shown.push_back(n.Shown());
  }
  EXPECT_EQ(shown, (std::vector<std::int64_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 100}));
  EXPECT_FALSE(n.Counting());
  EXPECT_EQ(n.text->text, "100");
  // Same value, or no time: shown at once.
  n.PrepareAnimation(5, 5);
  // From 5 to 5 the tick is 1 / 0, which is infinite, so Animate jumps to the target and does not
  // start counting.
  n.Animate(1);
  EXPECT_FALSE(n.Counting());
  EXPECT_EQ(n.text->text, "5");
  // Here the tick is 0 / 35, a finite 0, so it is the test for zero seconds that makes the number
  // jump.
  n.SetNumber(40, 0);
  EXPECT_EQ(n.text->text, "40");
  // Down the board: a rank counts from 120 to 95.
  RollingNumber& rank = Number(std::make_shared<RollingTrackRank>());
  // The tick is 0.5 / -25, or -0.02 s, and OnFrame uses its size. A 0.05 s frame gives two whole
  // steps and drops the remainder, so 25 places take 13 frames, within the loop's 20.
  rank.PrepareAnimation(120, 95);
  EXPECT_EQ(rank.text->text, "120th");
  rank.Animate(0.5f);
  for (int frame = 0; frame < 20; ++frame) engine.Frame(0.05f);
  EXPECT_EQ(rank.text->text, "95th");
}

TEST_F(Widgets, TheRankBadgeShowsPlacesGainedAndHidesWhenUnchanged) {
  RaceStatsTexts texts;
  texts.worldRank = &Number(std::make_shared<RollingTrackRank>());
  texts.nationalRank = &Number(std::make_shared<RollingTrackRank>());
  // The component and its image share the object that SetNumber switches on and off, so ActiveSelf
  // on it tells whether the badge shows.
  auto badge = [&](const std::string& name) -> SplashAddition& {
    engine::GameObject& o = scene().CreateObject(name);
    auto& image = o.AddComponent<engine::Image>();
    engine::Text& text = NewText(name + "-text");
    return o.AddComponent<SplashAddition>(&text, &image);
  };
  texts.worldRankChange = &badge("world");
  texts.nationalRankChange = &badge("national");
  auto& stats = scene().CreateObject("stats").AddComponent<RaceStatsBehaviour>(texts);
  // The plus sign has to come from the format: SplashAddition itself adds only a minus.
  stats.changeFormat = "+{0}";
  // Places gained are the old rank minus the new, 120 - 95 = 25, so a smaller rank number counts
  // as a gain.
  stats.SetWorldRank(120, 95);
  EXPECT_TRUE(texts.worldRankChange->gameObject().ActiveSelf());
  EXPECT_EQ(texts.worldRankChange->number->text, "+25");
  EXPECT_EQ(texts.worldRankChange->background->GetColor(), texts.worldRankChange->positive);
  EXPECT_EQ(texts.worldRank->text->text, "120th");
  stats.SetNationalRank(7, 7);
  EXPECT_FALSE(texts.nationalRankChange->gameObject().ActiveSelf());
  // A first ranking: no badge, nothing to count.
  stats.SetWorldRank(0, 40);
  EXPECT_FALSE(texts.worldRankChange->gameObject().ActiveSelf());
  EXPECT_EQ(texts.worldRank->text->text, "40th");
  texts.worldRankChange->SetNumber(-3, "{0}");
  EXPECT_EQ(texts.worldRankChange->background->GetColor(), texts.worldRankChange->negative);
}

TEST_F(Widgets, TheSplashShowsEachTrophySlowestFirstThenRollsTheRewards) {
  SplashScreenParts parts;
  parts.trophyPage = &scene().CreateObject("trophy");
  parts.infoPage = &scene().CreateObject("info");
  parts.trophyName = &NewText("name");
  parts.coinsBalance = &Number(std::make_shared<RollingSeparatedNumber>());
  parts.coinsAddition = &NewText("coinsAddition");
  parts.trophiesCount = &Number();
  parts.worldPlacement = &Number(std::make_shared<RollingTrackRank>());
  parts.worldRankImprovement = &NewText("worldImprovement");
  parts.worldPlayers = &NewText("worldPlayers");
  auto& splash = scene().CreateObject("splash").AddComponent<SingleplayerSplashScreen>(parts);
  int done = 0;
  splash.OnDone.Subscribe([&] { ++done; });
  const TrackTrophyTimes times(60, 55, 50, 45);
  // The expected texts follow from these numbers: world rank 12 to 9 gives +3, coins 900 to 1500
  // give +600, and the trophy count goes from 1 to 3.
  splash.Activate({times.getTrophy(TrophyType::Silver), times.getTrophy(TrophyType::Gold)}, TrackRank(12), TrackRank(9),
                  TrackRank(3), TrackRank(2), 1500, 40, "", 1, 3, 900, 1500);
  // Starts with the page Activate has already opened; the loop adds a page only when it differs
  // from the last, so the list holds their order and not how long each stayed.
  std::vector<std::string> pages{splash.Page()};
  EXPECT_EQ(parts.trophyName->text, "SILVER\nTROPHY");
  EXPECT_EQ(parts.coinsBalance->text->text, "900");
  EXPECT_EQ(parts.coinsAddition->text, "+600");
  EXPECT_EQ(parts.worldRankImprovement->text, "+3");
  EXPECT_EQ(parts.worldPlayers->text, "of 1\u00a0500");
  // At most 600 frames of 0.02 s, or 12 s, so a splash that does not finish fails the checks below
  // instead of hanging the test.
  for (int frame = 0; frame < 600 && !done; ++frame) {
    engine.Frame(0.02f);
    if (pages.back() != splash.Page()) pages.push_back(splash.Page());
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"Silver", "Gold", "Info", "Done"}));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(parts.coinsBalance->text->text, "1\u00a0500");
  EXPECT_EQ(parts.trophiesCount->text->text, "3");
  EXPECT_EQ(parts.worldPlacement->text->text, "9th");
}

using Recorder = Tracking::RecordingAnalytics;

// A milestone is crossed when it lies above the first count and not above the second: 31 to 33
// reports only the 32nd, and 7 to 9 only the 8th.
TEST(TrophyMilestones, EachIsReportedWhenCrossedAndOncePerInstallation) {
  engine::test_support::TempDir dir;
  engine::Preferences prefs(dir.path() / "preferences.json");
  Kestrix::Saves::PlayerPreferences storage(prefs);
  Recorder analytics;
  GameProgress progress(storage, analytics);
  EndRaceRewardsData data;
  data.progress = &progress;
  EndRaceRewards rewards(data);
  rewards.LogTrophyProgress(0, 3);
  EXPECT_EQ(analytics.progress, (std::vector<std::string>{"1stTrophy", "2ndTrophy", "3rdTrophy"}));
  rewards.LogTrophyProgress(0, 3);  // a second installation's worth of the same: nothing
  rewards.LogTrophyProgress(31, 33);
  rewards.LogTrophyProgress(7, 9);
  EXPECT_EQ(analytics.progress,
            (std::vector<std::string>{"1stTrophy", "2ndTrophy", "3rdTrophy", "32thTrophy", "8thTrophy"}));
  // The preferences remember it across launches.
  Recorder later;
  // The first Preferences is still open here, so the second can know the milestone only if it has
  // already been written to the file.
  engine::Preferences reopened(dir.path() / "preferences.json");
  Kestrix::Saves::PlayerPreferences again(reopened);
  GameProgress(again, later).Log("1stTrophy");
  EXPECT_TRUE(later.progress.empty());
}

}  // namespace
