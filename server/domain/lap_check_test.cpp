// Laps against the shipped tracks: every real lap the game can record passes, and a
// forged one is refused with what is wrong with it.
#include "domain/lap_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/headless_race.h"
#include "domain/catalogue.h"
#include "engine/device.h"
#include "engine/test_support.h"
#include "progress/trophy_ghosts.h"
#include "model/track_time.h"
#include "testing/shipped_catalogue.h"

namespace Redirar::Server::Domain {
namespace {

const Catalogue& Shipped() { return Testing::ShippedCatalogue(); }

// The claim comes from the recording's own race clock, so a case that edits the samples calls this
// again when the claim should still agree with them.
std::int64_t Ms(const CarDataCollection& lap) { return TrackTime(lap.GetRaceTime()).ToMilliseconds(); }

TEST(LapCheck, EveryShippedTrophyGhostPasses) {
  // An empty catalogue would run the loops below zero times and pass, so the count is pinned
  // first.
  ASSERT_EQ(Shipped().tracks().size(), 9u);
  for (const Track& t : Shipped().tracks())
    for (ShadowType s : {ShadowType::Platinum, ShadowType::Gold, ShadowType::Silver, ShadowType::Bronze}) {
      auto lap = LoadShippedTrophyGhost(t.scene, s);
      ASSERT_TRUE(lap) << t.scene;
      EXPECT_EQ(CheckLap(*t.layout, *lap, Ms(*lap)), std::nullopt) << t.scene << " " << static_cast<int>(s);
    }
}

// Fresh races, with a skill and a start-light hold the trophies were not driven with.
TEST(LapCheck, AutopilotLapsOnEveryTrackPass) {
  engine::test_support::TempDir data;
  engine::SetDataDirectory(data.path());
  for (const Track& t : Shipped().tracks()) {
    app::HeadlessRaceOptions o;
    o.track = t.scene;
    o.skill = 0.6f;
    o.seed = 7;
    const app::HeadlessRaceResult race = app::RunHeadlessRace(o);
    ASSERT_TRUE(race.finished) << t.scene;
    EXPECT_EQ(CheckLap(*t.layout, race.ghost, Ms(race.ghost)), std::nullopt) << t.scene;
  }
  engine::SetDataDirectory({});
}

// Each case starts from a fresh copy of a gold lap and its true time, spoils one thing, and must
// be refused with a text that contains its reason. The unspoiled lap is checked first, so a
// refusal can only come from what the case changed.
TEST(LapCheck, ForgedLapsAreRefusedWithTheReason) {
  const Track& t = *Shipped().FindTrack(1);
  const CarDataCollection gold = *LoadShippedTrophyGhost(t.scene, ShadowType::Gold);
  const std::size_t n = gold.list.size();
  struct Case {
    const char* what;
    std::function<void(CarDataCollection&, std::int64_t&)> forge;
    const char* reason;
  };
  const Case cases[] = {
      {"a 1 ms lap of two samples",
       [](CarDataCollection& c, std::int64_t& ms) {
         // The first two samples stay where they were, so the lap still begins on the grid but
         // ends before any gate.
         c.list.resize(2);
         c.list[0].raceTime = 0.0005f;
         c.list[1].raceTime = 0.001f;
         ms = 1;
       },
       "misses checkpoint 1"},
      {"the clock run at 80 %",
       [](CarDataCollection& c, std::int64_t& ms) {
         // Only the clock changes. A lap of 3000 steps takes 60 s to record but would now read 48
         // s, so the clock runs behind its steps.
         for (auto& s : c.list) s.raceTime *= 0.8f;
         ms = Ms(c);
       },
       "was recorded"},
      {"the claimed time cut by a second", [](CarDataCollection&, std::int64_t& ms) { ms -= 1000; }, "to record"},
      {"every fifth sample only",
       [](CarDataCollection& c, std::int64_t& ms) {
         std::vector<CarData> kept;
         for (std::size_t i = 0; i < c.list.size(); i += 5) kept.push_back(c.list[i]);
         // Restamping hides the dropped samples from the clock check, and the movement gives them
         // away. At 50 m/s a step covers 1 m; here it covers 5 m in 0.02 s, which is 250 m/s
         // against the limit of 130.
         for (std::size_t i = 0; i < kept.size(); ++i) kept[i].raceTime = static_cast<float>(i) * 0.02f;
         c.list = kept;
         ms = Ms(c);
       },
       "faster than it can go"},
      {"a jump of 40 m", [n](CarDataCollection& c, std::int64_t&) {
         // The whole rest of the lap shifts together, so a single step holds the jump: 40 m where
         // 130 m/s allows about 2.6 m.
         for (std::size_t i = n / 2; i < c.list.size(); ++i) c.list[i].position.x += 40;
       },
       "faster than it can go"},
      {"a drift off the road", [n](CarDataCollection& c, std::int64_t&) {
         // The shift grows by 0.5 m a step, adding at most 25 m/s, and stops at 200 m after 400
         // samples. That leaves the barriers, not the speed limit, to catch it.
         for (std::size_t i = n / 3; i < c.list.size(); ++i)
           c.list[i].position.x += std::min(200.0f, 0.5f * static_cast<float>(i - n / 3));
       },
       "beyond the barriers"},
      {"the last third missing",
       [n](CarDataCollection& c, std::int64_t& ms) {
         // The claim is taken again from the shortened lap, so clock and claim agree and only the
         // missing gates are left to find.
         c.list.resize(n * 2 / 3);
         ms = Ms(c);
       },
       "misses checkpoint 3"},
      {"a start away from the grid",
       [](CarDataCollection& c, std::int64_t&) {
         // The start position is held apart from the sample list, so the samples themselves remain
         // those of the real lap.
         CarData s = c.StartPosition();
         s.position = c.list[c.list.size() / 2].position;
         c.StartPosition(s);
       },
       "does not start on the grid"},
  };
  EXPECT_EQ(CheckLap(*t.layout, gold, Ms(gold)), std::nullopt);
  for (const Case& c : cases) {
    CarDataCollection forged = gold;
    std::int64_t ms = Ms(gold);
    c.forge(forged, ms);
    auto why = CheckLap(*t.layout, forged, ms);
    ASSERT_TRUE(why) << c.what;
    EXPECT_NE(why->find(c.reason), std::string::npos) << c.what << ": " << *why;
  }
}

}  // namespace
}  // namespace Redirar::Server::Domain
