/*
 * Checks the two things that move a race camera off its usual place: a guard that pulls the lens
 * in when another car blocks its view, and the end-of-race view that circles a display car. Both
 * tests build on one fixture scene and need no window. The first calls the guard directly with a
 * pivot, a wanted lens position and a time step; the second steps the engine and reads back what
 * the view did to the scene.
 */
#include "app/end_race_camera.h"
#include "app/lens_guard.h"

#include <gtest/gtest.h>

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
  // The raw pointers below refer to objects in this engine's scene and are not deleted here.
  engine::Engine engine;
  engine::GameObject* car;
  Race::CarCameras* camera;
};

TEST_F(EndOfRaceFixture, TheLensStaysOutOfAnotherCarBetweenItAndWhatItSees) {
  engine::GameObject& other = engine.ActiveScene().CreateObject("EndCar");
  other.AddComponent<render::DisplayCar>(car);
  other.transform().SetPosition({0, 0, -5});
  LensGuard guard;
  const Vector3 pivot{0, 1, 0};
  const Vector3 lens = guard.Keep(engine.ActiveScene(), pivot, {0, 1, -10}, 0.02f, car);
  const engine::OrientedBox box = CarBox(other);
  // The other car is not turned, so centre plus half extent along Z is its face towards the pivot.
  EXPECT_GT(lens.z, box.center.z + box.halfExtents.z) << "in front of the other car, not in it or behind it";
  // A fresh guard, so nothing carries over from the call above.
  EXPECT_EQ(LensGuard().Keep(engine.ActiveScene(), pivot, {0, 1, -10}, 0.02f, &other).z, -10.0f)
      << "the car seen is never in its own way";
  // Out again gently once the way is clear.
  other.SetActive(false);
  // The same guard again: one 0.02 s step may cover only part of the way back to -10.
  const float before = guard.Keep(engine.ActiveScene(), pivot, {0, 1, -10}, 0.02f, car).z;
  EXPECT_LT(before, lens.z);
  EXPECT_GT(before, -10);
}

TEST_F(EndOfRaceFixture, TheEndOfTheRaceCirclesTheDisplayCarOnTheGridAndGoesBackOnRequest) {
  const Vector3 grid{5, 1, 40};
  const engine::Quaternion facing = engine::Quaternion::Euler(0, 90, 0);
  EndOfRaceView view(*car, *camera, grid, facing);
  // Moved far from the grid, so a display car placed where the player stopped would fail the
  // position check below.
  car->transform().SetPosition({300, 1, 0});  // wherever it stopped
  engine.Frame(0.02f);
  view.SetCamera(true);
  engine::GameObject* shown = engine.ActiveScene().Find("EndCar");
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->ActiveInHierarchy());
  EXPECT_FALSE(car->ActiveSelf()) << "the player's car is hidden";
  EXPECT_FALSE(camera->Enabled());
  EXPECT_EQ(shown->transform().Position(), grid);
  // CarCameras is disabled, but its object still carries the lens that the view moves.
  const engine::GameObject& lens = camera->gameObject();
  std::vector<float> bearings;
  for (int i = 0; i < 100; ++i) {
    engine.Frame(0.02f);
    const Vector3 eye = lens.transform().Position(), to = grid - eye;
    EXPECT_NEAR(std::hypot(to.x, to.z), 6.5f, 1e-3);
    EXPECT_GT(eye.y, grid.y + 1) << "a little above the car";
    // A dot product of 0.98 allows about 11 degrees off centre.
    EXPECT_GT(lens.transform().Forward().Dot(to.Normalized()), 0.98f) << "looking at it";
    bearings.push_back(std::atan2(to.x, to.z));
  }
  EXPECT_GT(std::abs(bearings.back() - bearings.front()), 0.3f) << "and going round it";

  view.SetCamera(false);
  EXPECT_TRUE(car->ActiveSelf());
  EXPECT_FALSE(shown->ActiveSelf());
  EXPECT_TRUE(camera->Enabled());
}

}  // namespace
}  // namespace app
