// Late frames bring the scene down step by step to its floor, and no further; a single
// slow frame does nothing; frames in time bring it back up a step at a time.
#include "render/dynamic_resolution.h"

#include <gtest/gtest.h>

namespace {

using render::DynamicResolution;

float Frames(DynamicResolution& r, float seconds, float frameTime) {
  float scale = r.Scale();
  for (float t = 0; t < seconds; t += frameTime) scale = r.Frame(frameTime);
  return scale;
}

TEST(DynamicResolution, LateFramesLowerItToItsFloorAndFramesInTimeRaiseItBack) {
  DynamicResolution r;
  EXPECT_FLOAT_EQ(Frames(r, 5, 1.0f / 60), 1);
  r.Frame(0.2f);  // one hitch
  EXPECT_FLOAT_EQ(r.Scale(), 1);

  EXPECT_NEAR(Frames(r, 0.8f, 1.0f / 30), 0.8f, 1e-4f) << "a step down every half second once late";
  EXPECT_NEAR(Frames(r, 10, 1.0f / 30), DynamicResolution::kLowest, 1e-4f);

  EXPECT_NEAR(Frames(r, 3.5f, 1.0f / 60), 0.7f, 1e-4f) << "one step up after three seconds in time";
  EXPECT_NEAR(Frames(r, 20, 1.0f / 60), 1, 1e-4f);
  r.Reset();
  EXPECT_FLOAT_EQ(r.Scale(), 1);
}

}  // namespace
