// `redirar-tool models` remakes the shipped models byte for byte from their description,
// builds the car with its wheels where the physics has them, and writes nothing at all
// from a description it cannot build.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/model.h"
#include "engine/test_support.h"
#include "tools/tool_test_support.h"
#include "engine/vehicle/car_dynamics.h"

namespace {

namespace fs = std::filesystem;
using engine::test_support::ReadFile;
using engine::test_support::TempDir;

using tools_test::Tool;

TEST(ModelsCommand, TheShippedModelsAreWhatTheDescriptionBuilds) {
  TempDir dir;
  const fs::path content = REDIRAR_CONTENT_DIR;
  ASSERT_EQ(Tool("models '" + (content / "models/models.json").string() + "' -o '" + dir.path().string() + "'"), 0);
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(dir.path() / "models")) {
    const fs::path shipped = content / "models" / entry.path().filename();
    EXPECT_EQ(ReadFile(entry.path()), ReadFile(shipped)) << shipped << " differs: run redirar-tool models";
    ++compared;
  }
  EXPECT_EQ(compared, 6);
}

TEST(ModelsCommand, TheCarsWheelsStandWhereThePhysicsHasThem) {
  const Kestrix::Car::CarSettings s;
  const engine::Model car = engine::LoadModel("models/car.gltf");
  const float y = s.connectionHeight - s.suspensionRestLength;
  for (auto [name, x, z] : {std::tuple{"WheelFrontLeft", -s.halfTrack, s.frontAxle},
                            {"WheelFrontRight", s.halfTrack, s.frontAxle},
                            {"WheelRearLeft", -s.halfTrack, s.rearAxle},
                            {"WheelRearRight", s.halfTrack, s.rearAxle}}) {
    const engine::ModelNode& wheel = car.Node(name);
    EXPECT_NEAR(wheel.translation.x, x, 1e-5f) << name;
    EXPECT_NEAR(wheel.translation.y, y, 1e-5f) << name;
    EXPECT_NEAR(wheel.translation.z, z, 1e-5f) << name;
    // The tyre is round about the axle, at the wheel's radius less the tyre's squash.
    // Every corner but the caps' middles lies on that circle.
    for (engine::Vector3 p : wheel.primitives.at(0).positions) {
      const float r = std::hypot(p.y, p.z);
      if (r > 0.01f) {
        EXPECT_NEAR(r, s.wheelRadius * 0.92f, 1e-4f) << name;
      }
    }
  }
}

TEST(ModelsCommand, ABadDescriptionWritesNothing) {
  TempDir dir;
  const fs::path description = dir.path() / "d.json";
  std::ofstream(description) << R"({"models": [
    {"file": "models/a.gltf", "materials": [{"name": "A", "color": [1, 1, 1, 1]}],
     "nodes": [{"name": "N", "boxes": [{"half": [1, 1, 1], "material": "A"}]}]},
    {"file": "models/b.gltf", "nodes": [{"name": "N", "boxes": [{"half": [1, 1, 1], "material": "Missing"}]}]}]})";
  EXPECT_EQ(Tool("models '" + description.string() + "' -o '" + (dir.path() / "out").string() + "'"), 1);
  EXPECT_FALSE(fs::exists(dir.path() / "out"));

  std::ofstream(description, std::ios::trunc) << R"({"models": [{"file": "../escape.gltf", "nodes": [{"name": "N"}]}]})";
  EXPECT_EQ(Tool("models '" + description.string() + "' -o '" + (dir.path() / "out").string() + "'"), 1);
  EXPECT_FALSE(fs::exists(dir.path() / "escape.gltf"));
}

}  // namespace
