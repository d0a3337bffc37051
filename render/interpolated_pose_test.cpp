#include "render/interpolated_pose.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"

namespace render {
namespace {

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

}  // namespace
}  // namespace render
