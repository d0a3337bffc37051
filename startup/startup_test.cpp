/*
 * Checks the tutorial's step bits, the scene loader, and the loading screen with its counter, bar
 * and hints. Tests that use the loader create an engine first, because the loader builds its
 * screen in that engine's process scene. Loads are then advanced by calling Frame by hand, which
 * makes the progress readable between frames.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include <set>

#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "startup/loading_screen.h"
#include "startup/scene_loader.h"
#include "model/tutorial.h"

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
  // Completing the false start adds the bit 0x40 and leaves the others: 0x13 becomes 0x53.
  EXPECT_EQ(t.steps, 0x53);
  EXPECT_EQ(t.ToString(),
            "TUTORIAL\r\nLeaderboard:   yes\r\nFirst Lap:     yes\r\nTrophies:      no\r\nFirst time:    no\r\n"
            "Fuel popup:    yes\r\nCustomization: no\r\nFalse start:   yes");
}

TEST(SceneLoader, LoadsBehindTheLoadingScreenAndResetsTheTimeScale) {
  engine::Engine engine;
  engine.RegisterScene("track-01", std::vector<engine::SceneBuildStep>(
                                       4, [](engine::Scene& s) { s.CreateObject("Part"); }));
  auto& loader = SceneLoader::GetInstance();
  LoadingScreenBehaviour& screen = loader.Screen();
  loader.LoadScene("track-01");
  EXPECT_TRUE(screen.gameObject().ActiveInHierarchy());
  std::vector<std::string> counters;
  // The limit of ten frames turns a load that never finishes into a failed check below instead of
  // an endless loop.
  for (int i = 0; i < 10 && loader.Loading(); ++i) {
    engine.Frame(0.02f);
    counters.push_back(screen.progressCounter->text);
  }
  EXPECT_EQ(engine.ActiveScene().Name(), "track-01");
  EXPECT_FALSE(loader.Loading());
  EXPECT_FALSE(screen.gameObject().ActiveInHierarchy());
  // The bar climbs with the scene's build steps.
  EXPECT_EQ(counters.front(), "22 %");
  EXPECT_GE(counters.size(), 4u);

  engine.time().timeScale = 0;  // paused when the player restarts
  loader.ReloadSceneAfterAdvert();
  engine.Frame(0.02f);
  EXPECT_EQ(engine.time().timeScale, 1.0f);
  EXPECT_EQ(loader.loads, 2);
  loader.LoadScene(kMainMenuScene);  // not built: logged, nothing happens
  engine.Frame(0.02f);
  EXPECT_EQ(engine.ActiveScene().Name(), "track-01");
  // The first load and the restart make 2; the refused scene was not counted.
  EXPECT_EQ(loader.loads, 2);
}

TEST(LoadingScreen, CounterTruncatesAndTheBarFollows) {
  engine::Engine engine;
  LoadingScreenBehaviour& screen = SceneLoader::GetInstance().Screen();
  // The percentage is cut, not rounded: 0.456 shows 45 and 0.999 shows 99, so 100 appears only at
  // the very end.
  for (auto [progress, text] : std::vector<std::pair<float, std::string>>{
           {0, "0 %"}, {0.456f, "45 %"}, {0.9f, "90 %"}, {0.999f, "99 %"}, {1, "100 %"}}) {
    screen.SetProgress(progress);
    EXPECT_EQ(screen.progressCounter->text, text) << progress;
    EXPECT_FLOAT_EQ(screen.progressMeter->anchorMax.x, progress);
  }
  EXPECT_FLOAT_EQ(screen.progressMeter->anchorMax.y, 1);
}

TEST(LoadingScreen, HintsAreTheLinesOfTheText) {
  using Lines = std::vector<std::string>;
  // A carriage return with a line feed is one break, so no empty hint appears between b and c.
  EXPECT_EQ(HintProvider::loadHints("a\nb\r\nc\rd"), (Lines{"a", "b", "c", "d"}));
  // An empty line inside the text is kept as a hint, but the final line break does not add
  // another.
  EXPECT_EQ(HintProvider::loadHints("a\n\nb\n"), (Lines{"a", "", "b"}));
  EXPECT_EQ(HintProvider::loadHints(""), Lines{});
  EXPECT_EQ(HintProvider("").getHint(), "");
  HintProvider two("one\ntwo\n");
  std::set<std::string> seen;
  // Hints are drawn at random, so many draws are needed to expect both of them to turn up.
  for (int i = 0; i < 200; ++i) seen.insert(two.getHint());
  EXPECT_EQ(seen, (std::set<std::string>{"one", "two"}));

  // The shipped hints: each showing of the screen draws one of them.
  engine::Engine engine;
  auto& loader = SceneLoader::GetInstance();
  ASSERT_FALSE(loader.Screen().provider.messages.empty());
  loader.ShowLoadingScreen();
  const auto& hints = loader.Screen().provider.messages;
  EXPECT_NE(std::find(hints.begin(), hints.end(), loader.Screen().hint->text), hints.end());
}

}  // namespace
}  // namespace Redirar
