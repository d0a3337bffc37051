// Laps against the car's own limits: the laps the game really drives pass, laps sped up
// or turned are refused with the limit and the time in the lap.
#include "domain/car_check.h"

#include <gtest/gtest.h>

#include <cmath>

#include "domain/catalogue.h"
#include "progress/trophy_ghosts.h"
#include "testing/lap_ghost.h"
#include "testing/shipped_catalogue.h"

namespace Redirar::Server::Domain {
namespace {

const Catalogue& Shipped() { return Testing::ShippedCatalogue(); }
const Rules::CarLimits& Car() { return *Shipped().carLimits(); }
using Testing::Resampled;

// Fresh autopilot laps pass the whole upload, car check and splits included: see
// ForgedLapsTest.FreshAutopilotLapsOnEveryTrackArePaid.
TEST(CarCheck, ShippedTrophyGhostsPass) {
  for (const Track& t : Shipped().tracks())
    for (ShadowType s : {ShadowType::Platinum, ShadowType::Gold, ShadowType::Silver, ShadowType::Bronze})
      EXPECT_EQ(CheckAgainstCar(Car(), *LoadShippedTrophyGhost(t.scene, s)), std::nullopt) << t.scene;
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
