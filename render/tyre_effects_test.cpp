// The tyres leave marks only where they slide or lock on the road, throw dust only off
// loose ground at speed, smoke only when locked; marks are kept to their limit with the
// oldest giving way, a car put elsewhere draws no mark across the gap, and puffs die.
#include "render/tyre_effects.h"

#include <gtest/gtest.h>

namespace {

using render::TyreEffects;
using render::WheelContact;
using engine::Vector3;

WheelContact Wheel(WheelContact::Ground ground, Vector3 at, bool sliding, bool locked, float speed = 20) {
  WheelContact w;
  w.ground = ground;
  w.at = at;
  w.across = {1, 0, 0};
  w.speed = speed;
  w.sliding = sliding;
  w.locked = locked;
  w.dust = {0.6f, 0.5f, 0.4f, 1};
  return w;
}

// One wheel driven 0.5 m a frame for ten frames.
TyreEffects Drive(WheelContact::Ground ground, bool sliding, bool locked, float speed = 20) {
  TyreEffects effects;
  for (int frame = 0; frame < 10; ++frame)
    effects.Update(0, {Wheel(ground, {0, 0, 0.5f * static_cast<float>(frame)}, sliding, locked, speed)}, 1.0f / 60);
  return effects;
}

TEST(TyreEffects, EachGroundAndGripLeavesItsOwnTraces) {
  using G = WheelContact::Ground;
  struct Case {
    const char* what;
    G ground;
    bool sliding, locked;
    float speed;
    bool marks, puffs;
  };
  for (const Case& c : {Case{"gripping on the road", G::Road, false, false, 20, false, false},
                        Case{"sliding on the road", G::Road, true, false, 20, true, false},
                        Case{"locked on the road", G::Road, false, true, 20, true, true},
                        Case{"on grass at speed", G::Loose, true, false, 20, false, true},
                        Case{"crawling on grass", G::Loose, false, false, 2, false, false},
                        Case{"in the air", G::Air, true, true, 20, false, false}}) {
    const TyreEffects effects = Drive(c.ground, c.sliding, c.locked, c.speed);
    EXPECT_EQ(!effects.Marks().empty(), c.marks) << c.what;
    EXPECT_EQ(!effects.Puffs().empty(), c.puffs) << c.what;
  }
  // The marks join up: each starts where the one before it ended.
  const TyreEffects slid = Drive(WheelContact::Ground::Road, true, false);
  ASSERT_EQ(slid.Marks().size(), 9u);
  for (std::size_t i = 1; i < slid.Marks().size(); ++i)
    EXPECT_FLOAT_EQ(slid.Marks()[i].from.z, slid.Marks()[i - 1].to.z);
}

TEST(TyreEffects, AJumpDrawsNoMarkAcrossItAndTheOldestMarksGiveWay) {
  TyreEffects effects;
  effects.Update(0, {Wheel(WheelContact::Ground::Road, {0, 0, 0}, true, false)}, 0.016f);
  effects.Update(0, {Wheel(WheelContact::Ground::Road, {0, 0, 100}, true, false)}, 0.016f);
  effects.Update(0, {Wheel(WheelContact::Ground::Road, {0, 0, 100.5f}, true, false)}, 0.016f);
  ASSERT_EQ(effects.Marks().size(), 1u);
  EXPECT_FLOAT_EQ(effects.Marks()[0].from.z, 100);

  for (std::size_t i = 0; i < TyreEffects::kMostMarks + 10; ++i)
    effects.Update(0, {Wheel(WheelContact::Ground::Road, {0, 0, 101 + 0.5f * static_cast<float>(i)}, true, false)},
                   0.016f);
  EXPECT_EQ(effects.Marks().size(), TyreEffects::kMostMarks);
  for (const render::TyreMark& m : effects.Marks()) EXPECT_GT(m.from.z, 101) << "the first marks gave way";
}

TEST(TyreEffects, PuffsRiseSpreadAndDie) {
  TyreEffects effects = Drive(WheelContact::Ground::Loose, false, false);
  ASSERT_FALSE(effects.Puffs().empty());
  const render::Puff first = effects.Puffs().front();
  effects.Age(0.5f);
  ASSERT_FALSE(effects.Puffs().empty());
  EXPECT_GT(effects.Puffs().front().at.y, first.at.y);
  EXPECT_GT(effects.Puffs().front().size, first.size);
  effects.Age(5);
  EXPECT_TRUE(effects.Puffs().empty());
  effects.Clear();
  EXPECT_TRUE(effects.Marks().empty());
}

}  // namespace
