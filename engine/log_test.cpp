/*
 * Checks level selection, line capture and the missing-reference report of BaseBehaviour, all
 * through spdlog's global default logger.
 */
#include "engine/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "engine/base_behaviour.h"
#include "engine/engine.h"

namespace engine {
namespace {

TEST(Log, LevelFromFlag) {
  // The level is shared by the whole process, so it is saved here and restored at the end for the
  // tests that follow.
  const auto before = spdlog::get_level();
  const std::pair<const char*, spdlog::level::level_enum> cases[] = {
      {"debug", spdlog::level::debug}, {"info", spdlog::level::info},
      {"warning", spdlog::level::warn}, {"error", spdlog::level::err}};
  for (const auto& [flag, level] : cases) {
    EXPECT_TRUE(SetLogLevel(flag));
    EXPECT_EQ(spdlog::get_level(), level);
  }
  EXPECT_FALSE(SetLogLevel("verbose"));
  EXPECT_EQ(spdlog::get_level(), spdlog::level::err);

  // Relies on the error level left by the last case of the loop: the warning is filtered before it
  // reaches the sink.
  LogCapture capture;
  spdlog::warn("hidden at error level");
  spdlog::error("shown");
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].text, "shown");
  EXPECT_EQ(capture.Lines()[0].level, spdlog::level::err);
  spdlog::set_level(before);
}

// Needs a camera and a target; the scene forgot the target.
class Follower : public BaseBehaviour {
 public:
  Component* camera = nullptr;
  Component* target = nullptr;
  bool started = false;

 protected:
  std::vector<Dependency> Dependencies() const override {
    // The speedometer is always reported as unset, which gives a second missing reference and lets
    // the test check the order of the lines.
    return {{"camera", camera != nullptr}, {"target", target != nullptr}, {"speedometer", false}};
  }
  void OnStart() override { started = true; }
};

TEST(Log, DependencyCheckLogsEachUnsetReferenceBeforeStart) {
  Engine engine;
  GameObject& object = engine.ActiveScene().CreateObject("Chase Camera");
  auto& follower = object.AddComponent<Follower>();
  // Any non-null component will do, so the follower refers to itself.
  follower.camera = &follower;
  // The check logs during the first frame, so the capture has to exist before it.
  LogCapture capture;
  engine.Frame(0.02f);
  EXPECT_TRUE(follower.started);  // it still runs, and the log says what is missing
  const auto lines = capture.Matching("is not set");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0].text, ::testing::HasSubstr("\"Chase Camera\": required reference \"target\""));
  EXPECT_THAT(lines[1].text, ::testing::HasSubstr("required reference \"speedometer\""));
  EXPECT_EQ(lines[0].level, spdlog::level::err);
  // The check can also be called directly, and returns false while a reference is unset.
  EXPECT_FALSE(follower.CheckDependencies());
}

}  // namespace
}  // namespace engine
