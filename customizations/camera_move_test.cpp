#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"

#include "customizations/camera_move.h"

namespace Kestrix::Customizations {
namespace {

TEST(CameraMove, OrbitTurnsAndKeepsThePitchWithinItsLimits) {
  struct Case {
    float x, y, yaw, pitch;
  };
  // From yaw 0, pitch 0 (clamped up to the lower limit on the first move).
  const Case cases[] = {
      {0.1f, 0, 17.5f, 10},    // a sideways drag turns; the pitch comes up to its floor
      {0, -0.4f, 0, 30},       // dragging down looks from higher
      {0, -2, 0, 80},          // never over the top
      {0, 2, 0, 10},           // never under the car
  };
  for (const Case& c : cases) {
    CameraMove camera;
    camera.OnOrbit(c.x, c.y);
    EXPECT_FLOAT_EQ(camera.Yaw(), c.yaw);
    EXPECT_FLOAT_EQ(camera.Pitch(), c.pitch);
  }
}

TEST(CameraMove, PinchingApartZoomsInDownToTheNearestDistance) {
  CameraMove camera;
  TouchScreen touch;
  touch.OnZoom += [&](float d) { camera.OnZoom(d); };
  touch.OnOrbit += [&](float x, float y) { camera.OnOrbit(x, y); };
  // Both fingers move 20 px apart, again and again.
  for (int i = 0; i < 40; ++i) touch.OnDrag({{{100.0f - i * 20, 300}, {-20, 0}}, {{300.0f + i * 20, 300}, {20, 0}}});
  EXPECT_FLOAT_EQ(camera.distance, camera.minDistance);
  // Pinching together goes back out, no farther than the farthest distance.
  for (int i = 0; i < 15; ++i) touch.OnDrag({{{100.0f + i * 10, 300}, {10, 0}}, {{500.0f - i * 10, 300}, {-10, 0}}});
  EXPECT_FLOAT_EQ(camera.distance, camera.maxDistance);
  // One finger that does not move does nothing; one that moves orbits.
  touch.OnDrag({{{10, 10}, {0, 0}}});
  EXPECT_FLOAT_EQ(camera.Yaw(), 0);
  touch.OnDrag({{{10, 10}, {10, 0}}});
  EXPECT_GT(camera.Yaw(), 0);
}

TEST(CameraMove, TheGoalCirclesTheTargetAtTheDistance) {
  CameraMove camera;
  camera.OnOrbit(0, -0.4f);  // pitch 30
  const engine::Vector3 goal = camera.GoalPosition();
  EXPECT_NEAR(std::hypot(goal.x, std::hypot(goal.y, goal.z)), 1.5f, 1e-4f);
  EXPECT_GT(goal.y, 0.7f);   // above the car, looking down
  EXPECT_LT(goal.z, -1.2f);  // behind it at yaw 0
}

// Placed by the scene at rest (its angles in its rotation), the camera starts where those
// angles put it, at its distance from the car, and never swings through the car to get there.
TEST(CameraMove, TheFirstFrameAlreadyLooksFromTheOrbitsPlace) {
  engine::Engine engine;
  engine::GameObject& car = engine.ActiveScene().CreateObject("Car");
  engine::GameObject& eye = engine.ActiveScene().CreateObject("Camera");
  eye.transform().SetRotation(engine::Quaternion::Euler(20, 215, 0));
  auto& camera = eye.AddComponent<CameraMove>();
  camera.target = &car;
  camera.distance = 8;
  eye.transform().SetPosition(camera.GoalPosition());  // as the scene does, before the angles are read
  float nearest = 1e9f;
  for (int i = 0; i < 60; ++i) {
    engine.Frame(1.0f / 60);
    const engine::Vector3 p = eye.transform().Position();
    nearest = std::min(nearest, std::hypot(p.x, std::hypot(p.y, p.z)));
  }
  EXPECT_NEAR(nearest, 8, 0.01f);
  EXPECT_FLOAT_EQ(camera.Yaw(), 215);
}

}  // namespace
}  // namespace Kestrix::Customizations
