#include <gtest/gtest.h>

#include "engine/engine.h"
#include "startup/scene_loader.h"
#include "startup/tutorial.h"
#include "startup/tutorial_store.h"

#include <fstream>

#include "engine/test_support.h"

namespace Redirar {
namespace {

TEST(Tutorial, StepsMergeAndRead) {
  Tutorial t(0x03);
  t.merge(Tutorial(0x10));
  EXPECT_EQ(t.steps, 0x13);
  EXPECT_TRUE(t.FirstLap());
  EXPECT_FALSE(t.FalseStart());
  t.FalseStartCompleted();
  EXPECT_EQ(t.steps, 0x53);
  EXPECT_EQ(t.ToString(),
            "TUTORIAL\r\nLeaderboard:   yes\r\nFirst Lap:     yes\r\nTrophies:      no\r\nFirst time:    no\r\n"
            "Fuel popup:    yes\r\nCustomization: no\r\nFalse start:   yes");
}

TEST(TutorialStore, ANewPlayerHasNothingDoneAndSavedStepsReadBack) {
  engine::test_support::TempDir dir;
  Kestrix::Saves::ObjectStore store(dir.path(), "player");
  EXPECT_EQ(TutorialStore(store).Steps().steps, 0);
  {
    TutorialStore first(store);
    first.Steps().FirstLapCompleted();
    first.Save();
  }
  EXPECT_TRUE(TutorialStore(store).Steps().FirstLap());
  // A torn or foreign file is a player with nothing done, not a crash.
  std::ofstream(store.getFilePath("tutorial"), std::ios::trunc) << "{\"steps\": ";
  EXPECT_EQ(TutorialStore(store).Steps().steps, 0);
}

TEST(SceneLoader, ResetsTheTimeScaleAndRefusesUnknownScenes) {
  engine::Engine engine;
  engine.RegisterScene("track-01", [](engine::Scene& s) { s.CreateObject("Road"); });
  auto& loader = SceneLoader::GetInstance();
  loader.LoadScene("track-01");
  engine.time().timeScale = 0;  // paused when the player restarts
  loader.ReloadSceneAfterAdvert();
  engine.Frame(0.02f);
  EXPECT_EQ(engine.time().timeScale, 1.0f);
  EXPECT_EQ(loader.loads, 2);
  loader.LoadScene(kMainMenuScene);  // not built yet: logged, nothing happens
  engine.Frame(0.02f);
  EXPECT_EQ(engine.ActiveScene().Name(), "track-01");
  EXPECT_EQ(loader.loads, 2);
}

}  // namespace
}  // namespace Redirar
