#include "app/follow_camera.h"

#include <gtest/gtest.h>

#include "app/interpolated_pose.h"
#include "app/render_math.h"
#include "engine/engine.h"

namespace app {
namespace {

using engine::Vector3;

struct FollowCameraTest : ::testing::Test {
  FollowCameraTest() {
    car = &engine.ActiveScene().CreateObject("Redirar");
    car->transform().SetPosition({10, 2, 50});
    camera = &engine.ActiveScene().CreateObject("Main Camera").AddComponent<FollowCamera>();
    camera->target = car;
  }
  Vector3 Eye() const { return camera->gameObject().transform().Position(); }
  // The car's place on a 1280 x 720 screen seen from the camera.
  std::optional<engine::Vector2> CarOnScreen() const {
    const auto& t = camera->gameObject().transform();
    const Matrix4 vp = Perspective(camera->fieldOfView, 1280.0f / 720, 0.3f, 3000) * ViewMatrix(t.Position(), t.Rotation());
    return ProjectToScreen(vp, car->transform().Position(), {1280, 720});
  }
  engine::Engine engine;
  engine::GameObject* car;
  FollowCamera* camera;
};

TEST_F(FollowCameraTest, StartsBehindAndAboveTheCarLookingAtIt) {
  engine.Frame(0.02f);
  EXPECT_NEAR(Eye().x, 10, 1e-3);
  EXPECT_NEAR(Eye().y, 2 + camera->height, 1e-3);
  EXPECT_NEAR(Eye().z, 50 - camera->distance, 1e-3);
  const auto at = CarOnScreen();
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x, 640, 1);
  EXPECT_GT(at->y, 360) << "the car sits below the middle of the picture";
}

TEST_F(FollowCameraTest, SwingsRoundBehindATurnedCarOverSeveralFrames) {
  engine.Frame(0.02f);
  car->transform().SetEulerAngles({0, 90, 0});  // now facing +X
  engine.Frame(0.02f);
  EXPECT_LT(Eye().x, 10 - 0.1f) << "it moved towards the new back";
  EXPECT_GT(Eye().x, 10 - camera->distance + 1) << "but not at once";
  for (int i = 0; i < 300; ++i) engine.Frame(0.02f);
  EXPECT_NEAR(Eye().x, 10 - camera->distance, 0.05);
  EXPECT_NEAR(Eye().z, 50, 0.05);

  engine.time().timeScale = 0;  // paused: the camera holds still
  const Vector3 held = Eye();
  car->transform().SetEulerAngles({0, 0, 0});
  engine.Frame(0.02f);
  EXPECT_EQ(Eye(), held);
}

// Moves its object a metre along x in each physics step, the way the world moves a body.
class Stepper : public engine::Component {
 protected:
  void OnPhysicsStep() override { gameObject().transform().Translate({1, 0, 0}); }
};

TEST(InterpolatedPose, DrawsBetweenTheLastTwoStepsByTheTimePastTheLast) {
  engine::Engine engine;
  engine::GameObject& car = engine.ActiveScene().CreateObject("Redirar");
  EXPECT_EQ(DrawnPosition(car).x, 0) << "without the component the transform is drawn";
  car.AddComponent<InterpolatedPose>();
  car.AddComponent<Stepper>();
  engine.Frame(0.01f);  // no step yet: the pose is the transform's
  EXPECT_FLOAT_EQ(DrawnPosition(car).x, 0);
  engine.Frame(0.02f);  // one step (0 -> 1), 0.01 s past it
  EXPECT_FLOAT_EQ(car.transform().Position().x, 1);
  EXPECT_NEAR(DrawnPosition(car).x, 0.5f, 1e-3);
  engine.Frame(0.04f);  // two steps (1 -> 3), again 0.01 s past the last: halfway from 2 to 3
  EXPECT_FLOAT_EQ(car.transform().Position().x, 3);
  EXPECT_NEAR(DrawnPosition(car).x, 2.5f, 1e-3);
}

TEST(RenderMath, TheViewKeepsRightOnTheRightAndDropsWhatIsBehind) {
  // A camera at the origin looking down +Z, the game's forward.
  const Matrix4 vp = Perspective(60, 1, 0.1f, 100) * ViewMatrix({}, engine::Quaternion::Identity());
  const auto centre = ProjectToScreen(vp, {0, 0, 10}, {100, 100});
  const auto right = ProjectToScreen(vp, {2, 0, 10}, {100, 100});
  const auto up = ProjectToScreen(vp, {0, 2, 10}, {100, 100});
  ASSERT_TRUE(centre && right && up);
  EXPECT_NEAR(centre->x, 50, 1e-3);
  EXPECT_NEAR(centre->y, 50, 1e-3);
  EXPECT_GT(right->x, 50);
  EXPECT_LT(up->y, 50) << "screen y runs down";
  EXPECT_FALSE(ProjectToScreen(vp, {0, 0, -10}, {100, 100}));
}

TEST(RenderMath, LabelsOfCarsSideBySideStackInsteadOfPrintingOverEachOther) {
  // "Your best" and "Silver" over two cars side by side, a third label far off.
  std::vector<LabelBox> labels{{600, 300, 80, 20}, {610, 305, 50, 20}, {620, 296, 60, 20}, {100, 500, 60, 20}};
  StackLabels(labels);
  for (std::size_t i = 0; i < labels.size(); ++i)
    for (std::size_t k = i + 1; k < labels.size(); ++k) {
      const LabelBox &a = labels[i], &b = labels[k];
      EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
          << i << " and " << k << " overlap";
    }
  // The lowest on screen and the one far off keep their places; the others go up.
  EXPECT_EQ(labels[0].y, 500);
  EXPECT_EQ(labels[1].y, 305);
  EXPECT_LT(labels[2].y, 305 - 20);
  EXPECT_LT(labels[3].y, labels[2].y - 20);
}

TEST(RenderMath, LerpAngleTakesTheShortWayRound) {
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(LerpAngle(10, 350, 0.5f), 0);
  EXPECT_FLOAT_EQ(LerpAngle(0, 90, 2), 90);  // clamped
}

}  // namespace
}  // namespace app
