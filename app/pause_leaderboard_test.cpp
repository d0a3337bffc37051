// The pause menu's leaderboard page in a built race of track 01, offline: the shipped
// board of the track, its tabs, and the keyboard's way back to the pause menu.
#include <gtest/gtest.h>

#include <memory>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/state_machine.h"
#include "engine/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "leaderboards/leaderboard_screen.h"
#include "progress/game_settings.h"
#include "app/race_scenes.h"

namespace Redirar {
namespace {

// Walks one whole visit through the real scene: race, pause, world board, national board, pause,
// race. Each step presses a button or taps a key, runs a few frames so the state machine and then
// the page can follow, and checks the state before what is on screen.
TEST(PauseLeaderboard, TheRacedTracksBoardOverThePausedRaceWithItsTabsAndTheBackKey) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  engine::Engine engine;
  auto source = std::make_unique<engine::ScriptedInput>();
  // Taken before the move below: the input owns the source from then on, and this pointer is only
  // for feeding it keys.
  engine::ScriptedInput* keys = source.get();
  engine::Input input(engine, std::move(source));
  GameSettings::GetInstance().SetDataDirectory(dir.path());
  RaceScenesOptions race;
  race.track = "01";
  race.seed = 3;
  race.shadows = false;
  race.controls = false;
  RegisterRaceScenes(engine, race);
  engine.LoadScene("track-01");
  // Steps of a sixtieth of a second, so frames(3) advances the engine by 0.05 s of real time,
  // paused or not.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  };
  frames(3);
  // These pointers are kept to the end, which holds because no other scene is loaded after this.
  engine::StateMachine* machine = engine.ActiveScene().Find("RaceStateMachine")->GetComponent<engine::StateMachine>();
  engine::GameObject* page = engine.ActiveScene().Find("PauseMenu")->FindChild("LeaderboardPage");
  ASSERT_NE(page, nullptr);
  auto* board = page->GetComponent<LeaderboardBehaviour>();
  auto button = [&](const std::string& path) { return engine.ActiveScene().Find(path)->GetComponent<engine::Button>(); };

  keys->TapKey(engine::Key::Escape);
  frames(2);
  ASSERT_EQ(machine->CurrentStateName(), "Paused");
  // Pausing alone must not bring the page up; its content has to be chosen first.
  EXPECT_FALSE(page->ActiveSelf());
  button("PauseMenu/PauseMenuScreen/Leaderboards")->Press();
  frames(3);
  ASSERT_EQ(machine->CurrentStateName(), "PauseGlobalLeaderboard");
  EXPECT_TRUE(page->ActiveInHierarchy());
  // Paused: the page is there without the moment's wait a running race gives it.
  EXPECT_FALSE(board->Loading());
  EXPECT_EQ(board->title->text, "Harbour Oval");
  // Twenty is the count AddPauseLeaderboard asks for.
  EXPECT_EQ(board->RowsShown(), 20u);
  EXPECT_EQ(board->player->nickname->text, "guest") << "the shipped board's fixed player row";
  EXPECT_EQ(engine.time().timeScale, 0.0f) << "the race stays paused";
  // The race's tabs rank the track's times, and say so.
  EXPECT_EQ(board->global->gameObject().FindChild("Text")->GetComponent<engine::Text>()->text, "World times");
  EXPECT_EQ(board->local->gameObject().FindChild("Text")->GetComponent<engine::Text>()->text, "National times");

  // The National button leads to the local board, so the state and the flag both say local.
  button("PauseMenu/LeaderboardPage/National")->Press();
  frames(3);
  EXPECT_EQ(machine->CurrentStateName(), "PauseLocalLeaderboard");
  EXPECT_TRUE(machine->GetBool("IsLocalLeaderboard"));
  EXPECT_EQ(board->RowsShown(), 20u);

  // The first Escape leaves the board for the pause menu, and only the second resumes the race.
  keys->TapKey(engine::Key::Escape);
  frames(2);
  EXPECT_EQ(machine->CurrentStateName(), "Paused") << "back to the pause menu, not into the race";
  EXPECT_FALSE(page->ActiveSelf());
  keys->TapKey(engine::Key::Escape);
  frames(2);
  EXPECT_EQ(machine->CurrentStateName(), "Racing");
  // The data directory outlives this test's engine, so it is cleared here for the tests that
  // follow.
  engine::SetDataDirectory({});
}

}  // namespace
}  // namespace Redirar
