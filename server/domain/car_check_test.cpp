// Laps against the car's own limits: the laps the game really drives pass, laps sped up
// or turned are refused with the limit and the time in the lap.
#include "domain/car_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/headless_race.h"
#include "domain/catalogue.h"
#include "domain/lap_check.h"
#include "engine/device.h"
#include "engine/test_support.h"
#include "model/track_time.h"
#include "progress/trophy_ghosts.h"
#include "testing/lap_ghost.h"
#include "testing/shipped_catalogue.h"

namespace Redirar::Server::Domain {
namespace {

const Catalogue& Shipped() { return Testing::ShippedCatalogue(); }
const Rules::CarLimits& Car() { return *Shipped().carLimits(); }
using Testing::Resampled;

TEST(CarCheck, ShippedTrophyGhostsAndFreshAutopilotLapsPass) {
  for (const Track& t : Shipped().tracks())
    for (ShadowType s : {ShadowType::Platinum, ShadowType::Gold, ShadowType::Silver, ShadowType::Bronze})
      EXPECT_EQ(CheckAgainstCar(Car(), *LoadShippedTrophyGhost(t.scene, s)), std::nullopt) << t.scene;
  engine::test_support::TempDir data;
  engine::SetDataDirectory(data.path());
  for (const Track& t : Shipped().tracks())
    for (float skill : {0.9f, 0.6f, 0.35f})
      for (std::uint32_t seed : {3u, 11u}) {
        app::HeadlessRaceOptions o;
        o.track = t.scene;
        o.skill = skill;
        o.seed = seed;
        const app::HeadlessRaceResult race = app::RunHeadlessRace(o);
        ASSERT_TRUE(race.finished) << t.scene;
        EXPECT_EQ(CheckAgainstCar(Car(), race.ghost), std::nullopt) << t.scene << " skill " << skill << " seed " << seed;
        std::vector<float> crossings;
        ASSERT_EQ(CheckLap(*t.layout, race.ghost, TrackTime(race.ghost.GetRaceTime()).ToMilliseconds(), &crossings),
                  std::nullopt);
        // The race's own split times are the ghost's crossings, to the recording step.
        ASSERT_EQ(crossings.size(), race.splits.size() + 1) << t.scene;
        for (std::size_t i = 0; i < race.splits.size(); ++i)
          EXPECT_NEAR(race.splits[i].second, crossings[i], 0.02f) << t.scene << " split " << i;
      }
  engine::SetDataDirectory({});
}

TEST(CarCheck, PlatinumLapsDrivenFasterAreRefused) {
  for (const Track& t : Shipped().tracks())
    for (float factor : {0.95f, 0.9f, 0.8f}) {
      auto why = CheckAgainstCar(Car(), Resampled(*LoadShippedTrophyGhost(t.scene, ShadowType::Platinum), factor));
      ASSERT_TRUE(why) << t.scene << " x" << factor;
      EXPECT_NE(why->find("faster than it can"), std::string::npos) << *why;
    }
}

}  // namespace
}  // namespace Redirar::Server::Domain
