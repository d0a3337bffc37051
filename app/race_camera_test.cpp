#include "app/end_race_camera.h"
#include "app/lens_guard.h"

#include <gtest/gtest.h>

#include "app/interpolated_pose.h"
#include "app/render_math.h"
#include "car/car_cameras.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace app {
namespace {

using engine::Vector3;

// A car at the origin facing +Z, the race camera 10 m behind it.
struct EndOfRaceFixture : ::testing::Test {
  EndOfRaceFixture() {
    car = &engine.ActiveScene().CreateObject("Redirar");
    camera = &engine.ActiveScene().CreateObject("Main Camera").AddComponent<Race::CarCameras>();
    camera->target = car;
  }
  engine::Engine engine;
  engine::GameObject* car;
  Race::CarCameras* camera;
};

TEST_F(EndOfRaceFixture, TheLensStaysOutOfAnotherCarBetweenItAndWhatItSees) {
  engine::GameObject& other = engine.ActiveScene().CreateObject("EndCar");
  other.AddComponent<DisplayCar>(car);
  other.transform().SetPosition({0, 0, -5});
  LensGuard guard;
  const Vector3 pivot{0, 1, 0};
  const Vector3 lens = guard.Keep(engine.ActiveScene(), pivot, {0, 1, -10}, 0.02f, car);
  const engine::OrientedBox box = CarBox(other);
  EXPECT_GT(lens.z, box.center.z + box.halfExtents.z) << "in front of the other car, not in it or behind it";
  EXPECT_EQ(LensGuard().Keep(engine.ActiveScene(), pivot, {0, 1, -10}, 0.02f, &other).z, -10.0f)
      << "the car seen is never in its own way";
  // Out again gently once the way is clear.
  other.SetActive(false);
  const float before = guard.Keep(engine.ActiveScene(), pivot, {0, 1, -10}, 0.02f, car).z;
  EXPECT_LT(before, lens.z);
  EXPECT_GT(before, -10);
}

TEST_F(EndOfRaceFixture, TheEndOfTheRaceCirclesTheDisplayCarOnTheGridAndGoesBackOnRequest) {
  const Vector3 grid{5, 1, 40};
  const engine::Quaternion facing = engine::Quaternion::Euler(0, 90, 0);
  EndOfRaceView view(*car, *camera, grid, facing);
  car->transform().SetPosition({300, 1, 0});  // wherever it stopped
  engine.Frame(0.02f);
  view.SetCamera(true);
  engine::GameObject* shown = engine.ActiveScene().Find("EndCar");
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->ActiveInHierarchy());
  EXPECT_FALSE(car->ActiveSelf()) << "the player's car is hidden";
  EXPECT_FALSE(camera->Enabled());
  EXPECT_EQ(shown->transform().Position(), grid);
  const engine::GameObject& lens = camera->gameObject();
  std::vector<float> bearings;
  for (int i = 0; i < 100; ++i) {
    engine.Frame(0.02f);
    const Vector3 eye = lens.transform().Position(), to = grid - eye;
    EXPECT_NEAR(std::hypot(to.x, to.z), 6.5f, 1e-3);
    EXPECT_GT(eye.y, grid.y + 1) << "a little above the car";
    EXPECT_GT(lens.transform().Forward().Dot(to.Normalized()), 0.98f) << "looking at it";
    bearings.push_back(std::atan2(to.x, to.z));
  }
  EXPECT_GT(std::abs(bearings.back() - bearings.front()), 0.3f) << "and going round it";

  view.SetCamera(false);
  EXPECT_TRUE(car->ActiveSelf());
  EXPECT_FALSE(shown->ActiveSelf());
  EXPECT_TRUE(camera->Enabled());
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

}  // namespace
}  // namespace app
