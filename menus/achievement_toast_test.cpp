/*
 * Steps the engine by hand in frames of 0.02 s and checks what the toast and the achievements list
 * show. The queue is static and outlives each engine, so both toast tests clear it before they
 * begin. One toast test goes through a LocalGamesService and its unlock callback, the other pushes
 * entries directly and changes scene. The screen test feeds its rows from a captured optional that
 * it alters between refreshes.
 */
#include "menus/achievement_toast.h"
#include "menus/achievements_screen.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/test_support.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace Redirar {
namespace {

TEST(AchievementToast, EachUnlockShowsItsNameInTurnForItsTimeEvenWithTheRaceFrozenAndARepeatShowsNothing) {
  engine::test_support::TempDir dir;
  LocalGamesService games(dir.path());
  games.Authenticate([](std::optional<GamesServiceUser>) {});
  AchievementToasts::Queue().clear();
  AchievementToasts::Listen(games);

  engine::Engine engine;
  AchievementToastBehaviour& toast = BuildAchievementToast(engine.ActiveScene());
  // Runs OnStart with the queue still empty, so the panel is hidden before the first unlock.
  engine.Frame(0.02f);
  EXPECT_FALSE(toast.panel->ActiveSelf());

  games.UnlockAchievement("clean-race");
  games.IncrementAchievement("lightning-start", 1, {});  // not incremental: refused, no toast
  games.UnlockAchievement("lightning-start");
  games.UnlockAchievement("clean-race");  // already unlocked
  // The end of a race freezes game time; the toast runs on real time.
  engine.time().timeScale = 0;
  auto seen = [&] {
    std::vector<std::string> names;
    // 600 frames are 12 s. Two notes take about 7 s, which leaves time for a third to appear if
    // the refused or repeated unlock had queued one.
    for (int frame = 0; frame < 600; ++frame) {
      engine.Frame(0.02f);
      // Records a name only when it differs from the last one, so two equal notes in a row would
      // count once. The repeated unlock comes after another name and would therefore be noticed.
      if (toast.panel->ActiveSelf() && (names.empty() || names.back() != toast.name->text))
        names.push_back(toast.name->text);
      // By then 61 frames have run, 1.22 s into the first note: past the fade-in at 0.25 s and
      // before the fade-out at 3.25 s.
      if (frame == 60) {
        EXPECT_EQ(toast.Showing(), "Clean race");
        EXPECT_FLOAT_EQ(toast.group->alpha, 1.0f);  // fully in between its fades
      }
    }
    return names;
  };
  EXPECT_EQ(seen(), (std::vector<std::string>{"Clean race", "Lightning start"}));
  EXPECT_FALSE(toast.panel->ActiveSelf());
  EXPECT_TRUE(AchievementToasts::Queue().empty());
  games.onUnlocked = nullptr;
}

TEST(AchievementToast, AnUnlockLeftWhenTheSceneEndsIsShownByTheNextScene) {
  AchievementToasts::Queue().clear();
  engine::Engine engine;
  engine.RegisterScene("results", [](engine::Scene& s) { BuildAchievementToast(s); });
  engine.LoadScene("results");
  AchievementProgress clean, quick;
  clean.name = "Clean race";
  quick.name = "Quick";
  AchievementToasts::Push(clean);
  AchievementToasts::Push(quick);
  // Takes "Clean race" off the queue and ages it by a single frame, far below half its duration,
  // so the scene change puts it back ahead of "Quick".
  engine.Frame(0.02f);
  engine.LoadScene("results");  // the menu opens while the first is still up
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  auto* toast = engine.ActiveScene().FindComponent<AchievementToastBehaviour>();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->Showing(), "Clean race");  // hardly seen before: shown again in full
}

TEST(AchievementsScreen, RowsShowEachProgressAndTheCountAndWithoutAUserTheWayToGetOne) {
  engine::Engine engine;
  std::optional<std::vector<AchievementProgress>> list;
  engine::GameObject& screen = engine.ActiveScene().CreateObject("Achievements");
  auto& shown = BuildAchievementsScreen(engine.ActiveScene(), screen, [&] { return list; }, 4);
  AchievementProgress quick, driver, lightning;
  quick.name = "Quick";
  quick.unlocked = true;
  driver.name = "Clean driver";
  driver.steps = 7;
  driver.totalSteps = 25;
  lightning.name = "Lightning start";
  // The source lambda holds `list` by reference, so the assignment shows at the next Refresh.
  // Three entries in a capacity of four leave the last row hidden.
  list = std::vector{quick, driver, lightning};
  shown.Refresh();
  std::vector<std::string> progress;
  for (const auto& row : shown.rows)
    if (row.panel->ActiveSelf()) progress.push_back(row.name->text + ": " + row.progress->text);
  EXPECT_EQ(progress, (std::vector<std::string>{"Quick: Unlocked", "Clean driver: 7 / 25", "Lightning start: Locked"}));
  EXPECT_EQ(shown.summary->text, "1 of 3 unlocked");
  EXPECT_FALSE(shown.message->gameObject().ActiveSelf());

  list.reset();  // nobody signed in to the games service
  shown.Refresh();
  EXPECT_TRUE(shown.message->gameObject().ActiveSelf());
  EXPECT_FALSE(shown.summary->gameObject().ActiveSelf());
  for (const auto& row : shown.rows) EXPECT_FALSE(row.panel->ActiveSelf());
}

}  // namespace
}  // namespace Redirar
