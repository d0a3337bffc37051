/*
 * Takes one ghost from empty to two samples and past its end, checking its id, race time and
 * cursor on the way.
 */
#include "model/car_data.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(CarDataCollectionTest, IdsCursorAndRaceTime) {
  CarDataCollection ghost;
  ghost.SetCollectionId("track-05", "worldBest");
  EXPECT_EQ(ghost.GetObjectId(), "track-05-worldBest");
  EXPECT_TRUE(ghost.GetRaceTime().IsEmpty());

  ghost.AddData(CarData{0.02f, {1, 2, 3}, {0, 0, 0, 1}});
  ghost.AddData(CarData{83.456f, {4, 5, 6}, {0, 1, 0, 0}});
  EXPECT_EQ(ghost.GetRaceTime().seconds(), 83.456f);
  EXPECT_EQ(ghost.GetActualData().position.x, 1.0f);
  EXPECT_TRUE(ghost.NextDataExists());
  EXPECT_EQ(ghost.GetNextData().position.x, 4.0f);
  EXPECT_FALSE(ghost.NextDataExists());
  EXPECT_THROW(ghost.GetNextData(), std::out_of_range);
  // The failed read left the cursor outside the samples, so it must be reset before the next read.
  ghost.ResetIndex();
  EXPECT_EQ(ghost.GetActualData().rotation.w, 1.0f);
}

}  // namespace
