#include <gtest/gtest.h>

#include "app/demo_scene.h"
#include "app/headless_runner.h"

namespace app {
namespace {

TEST(HeadlessRunner, DemoCountsDownAndQuits) {
  engine::Engine engine;
  RegisterDemoScene(engine);
  engine.LoadScene(kDemoScene);
  HeadlessOptions options;
  options.frameDelta = 0.02f;
  std::uint64_t frames = RunHeadless(engine, options);
  // Three seconds of countdown at 50 frames a second, then one frame to quit.
  EXPECT_TRUE(engine.QuitRequested());
  EXPECT_GE(frames, 150u);
  EXPECT_LE(frames, 153u);
}

TEST(HeadlessRunner, StopsAfterTheFramesAsked) {
  engine::Engine engine;
  RegisterDemoScene(engine);
  engine.LoadScene(kDemoScene);
  HeadlessOptions options;
  options.maxFrames = 10;
  EXPECT_EQ(RunHeadless(engine, options), 10u);
  EXPECT_FALSE(engine.QuitRequested());
}

}  // namespace
}  // namespace app
