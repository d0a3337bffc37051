#include "menus/achievement_toast.h"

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
    for (int frame = 0; frame < 600; ++frame) {
      engine.Frame(0.02f);
      if (toast.panel->ActiveSelf() && (names.empty() || names.back() != toast.name->text))
        names.push_back(toast.name->text);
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
  engine.Frame(0.02f);
  engine.LoadScene("results");  // the menu opens while the first is still up
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  auto* toast = engine.ActiveScene().FindComponent<AchievementToastBehaviour>();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->Showing(), "Clean race");  // hardly seen before: shown again in full
}

}  // namespace
}  // namespace Redirar
