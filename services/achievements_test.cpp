/*
 * Runs finished-race data through the shipped achievement list against a local games service kept
 * in a temporary directory, and checks what is unlocked, counted and saved. The fixture launches a
 * service, builds the list with the reporter chosen for that service and steps engine frames until
 * the routine over the list has ended. Progress passes from one launch to the next only through
 * the shared directory. The configuration tests create no engine: they check how JSON entries
 * become conditions and that the shipped ids exist in the service's own resource.
 */
#include "services/achievements.h"

#include <gtest/gtest.h>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/test_support.h"
#include "engine/resources.h"

#include <nlohmann/json.hpp>
#include "services/games_service.h"

namespace Vornalis::Achievements {
namespace {

// Exists only to have a component whose StartRoutine can run the achievement routines.
class Host : public engine::Component {};

// The engine comes before host because host refers to a component inside the engine's active
// scene.
struct AchievementsFixture : ::testing::Test {
  engine::test_support::TempDir dir;
  engine::Engine engine;
  Host& host = engine.ActiveScene().CreateObject("host").AddComponent<Host>();

  // One launch's games service over the same directory, signed in.
  std::unique_ptr<Redirar::LocalGamesService> Launch() {
    auto games = std::make_unique<Redirar::LocalGamesService>(dir.path());
    // Nothing waits for the answer: the tests go on with the service straight after this call.
    games->Authenticate([](std::optional<Redirar::GamesServiceUser>) {});
    return games;
  }
  // Frames until the race's list has been processed.
  int Process(Redirar::GamesService* games, FinishedRaceData data) {
    // The service must be set before CreateReporter, since the list keeps the reporter it is built
    // with.
    AchievementReporterFactory::SetGamesService(games);
    auto list = RaceAchievements(AchievementReporterFactory::CreateReporter());
    // The lambda captures nothing and takes its data as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would go with the temporary lambda. The list is
    // passed by reference and stays in this function while the frames run.
    engine::RoutineHandle run = host.StartRoutine([](auto& list, FinishedRaceData data) -> engine::Routine {
      for (const auto& a : list) co_await a->process(data);
    }(list, data));
    int frames = 0;
    // The limit ends the loop even if a report is never answered; the count returned is then 100.
    while (run.Running() && frames < 100) {
      engine.Frame(0.02f);
      ++frames;
    }
    AchievementReporterFactory::SetGamesService(nullptr);
    return frames;
  }
  static FinishedRaceData Race(std::uint16_t speed, float penalty, float reaction) {
    return {speed, Penalty::PenaltyTime(penalty), reaction};
  }
  // Returns a reference into the list passed in, so a temporary list is good only until the end of
  // the same full expression. A missing id throws, which fails the test.
  static const Redirar::AchievementProgress& Find(const std::vector<Redirar::AchievementProgress>& all,
                                                  const std::string& id) {
    for (const auto& a : all)
      if (a.id == id) return a;
    throw std::runtime_error("no achievement " + id);
  }
};

TEST_F(AchievementsFixture, AValidRaceUnlocksWhatItEarnedAndCountsStepsAcrossLaunches) {
  std::vector<std::string> toasts;
  {
    auto games = Launch();
    games->onUnlocked = [&](const Redirar::AchievementProgress& a) { toasts.push_back(a.name); };
    // 230 passes the entries at 200 and 225 but not the one at 250; having no penalty earns the
    // clean race and one step of clean-races.
    Process(games.get(), Race(230, 0, 0.2f));
    Process(games.get(), Race(180, 0, 0.2f));  // nothing new, one more clean race
    Process(games.get(), Race(290, 2.1f, 0.01f));  // a penalty: only the lightning start counts
  }
  EXPECT_EQ(toasts, (std::vector<std::string>{"Quick", "Rapid", "Clean race", "Lightning start"}));

  auto games = Launch();
  auto all = games->AchievementList();
  ASSERT_EQ(all.size(), 7u);
  for (const char* id : {"speed-200", "speed-225", "clean-race", "lightning-start"})
    EXPECT_TRUE(Find(all, id).unlocked) << id;
  // The two speeds stay locked although the third race reached 290, because its penalty rules them
  // out.
  for (const char* id : {"speed-250", "speed-275", "clean-races"}) EXPECT_FALSE(Find(all, id).unlocked) << id;
  EXPECT_EQ(Find(all, "clean-races").steps, 2);
  EXPECT_EQ(Find(all, "clean-races").totalSteps, 25);

  // The incremental one unlocks at its total and stays there.
  toasts.clear();
  games->onUnlocked = [&](const Redirar::AchievementProgress& a) { toasts.push_back(a.name); };
  // Two steps are already saved, so the 23rd race reaches the total of 25 and the 24th goes past
  // it without a second toast or a 26th step.
  for (int i = 0; i < 24; ++i) Process(games.get(), Race(100, 0, 0.3f));
  EXPECT_EQ(toasts, std::vector<std::string>{"Clean driver"});
  // Read by a new service while the old one still exists, so the progress has to be saved by then
  // and not only when a service is destroyed.
  all = Launch()->AchievementList();
  EXPECT_TRUE(Find(all, "clean-races").unlocked);
  EXPECT_EQ(Find(all, "clean-races").steps, 25);
}

TEST_F(AchievementsFixture, WithoutAGamesServiceUserNothingIsReportedAndAFalseConditionTakesNoFrame) {
  // Never authenticated, so it leads to the null reporter just as having no service does. The race
  // used here meets all seven conditions, so the whole list reports.
  Redirar::LocalGamesService signedOut(dir.path());
  // Seven null reports of one frame each.
  EXPECT_EQ(Process(&signedOut, Race(300, 0, 0.01f)), 7);
  EXPECT_EQ(Process(nullptr, Race(300, 0, 0.01f)), 7);
  auto games = Launch();
  for (const auto& a : games->AchievementList()) EXPECT_FALSE(a.unlocked) << a.id;

  // No condition holds (a penalty, a slow start): the list ends in the frame it started.
  Achievement never("clean-race", [](const FinishedRaceData&) { return false; },
                    std::make_shared<NullAchievementReporter>());
  // No engine frame runs before the check, so the routine has to finish inside StartRoutine
  // itself.
  engine::RoutineHandle run = host.StartRoutine(never.process(FinishedRaceData()));
  EXPECT_FALSE(run.Running());
}

TEST_F(AchievementsFixture, TheGamesServiceAnswersEveryReportEvenAFailedOne) {
  auto games = Launch();
  // The answers are compared without a frame in between, so each callback has to run before its
  // call returns. The third call asks for 30 steps of a total of 25: it succeeds and the count
  // stops at 25.
  std::vector<bool> answers;
  games->ReportAchievementProgress("no-such-achievement", 100, [&](bool ok) { answers.push_back(ok); });
  games->IncrementAchievement("clean-race", 1, [&](bool ok) { answers.push_back(ok); });  // not incremental
  games->IncrementAchievement("clean-races", 30, [&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Find(games->AchievementList(), "clean-races").steps, 25);
  // A report the list waits for ends the list even when the games service refuses it.
  GamesServiceAchievementReporter reporter(*games);
  // The reporter is a local object, so the shared_ptr gets a deleter that does nothing. It is
  // declared before the achievement and therefore outlives it.
  Achievement unknown("no-such-achievement", [](const FinishedRaceData&) { return true; },
                      std::shared_ptr<AchievementReporter>(&reporter, [](AchievementReporter*) {}));
  engine::RoutineHandle run = host.StartRoutine(unknown.process(FinishedRaceData()));
  engine.Frame(0.02f);
  EXPECT_FALSE(run.Running());
}

// Which achievement a race earns, and when, is configuration: the ids are the games
// service's, and an entry the game cannot read is left out rather than stopping the race.
TEST(RaceAchievementsConfiguration, EntriesBecomeConditionsAndUnreadableOnesAreLeftOut) {
  const auto reporter = std::make_shared<NullAchievementReporter>();
  // Three of the seven entries are readable. The others have an unknown "when", no "id", no
  // "atLeast" for a speed, or are not an object at all.
  const auto list = ReadRaceAchievements(R"([
      {"id": "fast", "when": "topSpeed", "atLeast": 200, "clean": true},
      {"id": "quick-start", "when": "reaction", "below": 0.05},
      {"id": "tidy", "when": "clean", "increment": 3},
      {"id": "odd", "when": "moonPhase"},
      {"when": "clean"},
      {"id": "slow", "when": "topSpeed"},
      "not an entry"])",
                                         reporter);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->id, "fast");
  EXPECT_EQ(list[2]->id, "tidy");
  auto* tidy = dynamic_cast<IncrementalAchievement*>(list[2].get());
  ASSERT_NE(tidy, nullptr);
  EXPECT_EQ(tidy->increment, 3);
  struct Case {
    FinishedRaceData race;
    bool fast, quick, tidy;
  };
  // The second race is fast enough at 210 but its penalty rules out both clean entries. The third
  // sits on the limits: 199 is one short of 200, and a reaction of 0.05 is not below 0.05.
  for (const Case& c : {Case{{210, Penalty::PenaltyTime(0), 0.2f}, true, false, true},
                        Case{{210, Penalty::PenaltyTime(1), 0.01f}, false, true, false},
                        Case{{199, Penalty::PenaltyTime(0), 0.05f}, false, false, true}}) {
    EXPECT_EQ(list[0]->isCompleted(c.race), c.fast) << c.race.TopSpeed;
    EXPECT_EQ(list[1]->isCompleted(c.race), c.quick) << c.race.reactionTime;
    EXPECT_EQ(list[2]->isCompleted(c.race), c.tidy) << c.race.TopSpeed;
  }
  for (const char* bad : {"", "{", "{\"id\": \"x\"}", "42"}) EXPECT_TRUE(ReadRaceAchievements(bad, reporter).empty()) << bad;
}

// Every achievement a race reports is one the games service knows.
TEST(RaceAchievementsConfiguration, TheShippedIdsAreTheGamesServicesOwn) {
  const auto shipped = RaceAchievements(std::make_shared<NullAchievementReporter>());
  ASSERT_EQ(shipped.size(), 7u);
  // Without the resource the service's list is empty, so each shipped id fails as unknown instead
  // of the parse throwing.
  const auto service = nlohmann::json::parse(engine::LoadResourceText("achievements.json").value_or("[]"));
  for (const auto& a : shipped) {
    bool known = false;
    for (const auto& s : service) known = known || s.value("id", "") == a->id;
    EXPECT_TRUE(known) << a->id;
  }
}

}  // namespace
}  // namespace Vornalis::Achievements
