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
  // Three seconds of countdown, then half a second in the timed state, at 50 frames a second.
  EXPECT_TRUE(engine.QuitRequested());
  EXPECT_GE(frames, 175u);
  EXPECT_LE(frames, 178u);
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
