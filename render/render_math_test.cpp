#include "render/render_math.h"

#include <gtest/gtest.h>

namespace render {
namespace {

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
}  // namespace render
