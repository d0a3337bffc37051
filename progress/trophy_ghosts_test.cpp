/*
 * Ties the shipped ghosts to the catalogue: for each enabled track it loads the four trophy ghosts
 * and compares their race times with the track's trophy times. Changing a trophy time without its
 * ghost, or the reverse, therefore fails here.
 */
#include "progress/trophy_ghosts.h"

#include <gtest/gtest.h>

#include "progress/track_catalogue.h"

namespace {

// The shipped ghost of each trophy is the race that set its time: the player racing the
// gold ghost and finishing level with it earns exactly gold.
TEST(ShippedTrophyGhosts, EveryTrackHasFourThatEndOnItsTrophyTimes) {
  const TracksListBehaviour catalogue(ShippedTracks());
  // Without this, an empty catalogue would pass, since the loops below would check nothing.
  ASSERT_FALSE(catalogue.getEnabledTracks().empty());
  // The two enums are paired by name, so the test does not depend on their numbers agreeing.
  const std::pair<ShadowType, TrophyType> kinds[] = {{ShadowType::Platinum, TrophyType::Platinum},
                                                     {ShadowType::Gold, TrophyType::Gold},
                                                     {ShadowType::Silver, TrophyType::Silver},
                                                     {ShadowType::Bronze, TrophyType::Bronze}};
  for (const TrackData& track : catalogue.getEnabledTracks()) {
    for (const auto& [shadow, trophy] : kinds) {
      const std::string what = TrophyGhostResource(track.scene, shadow);
      const std::optional<CarDataCollection> ghost = LoadShippedTrophyGhost(track.scene, shadow);
      if (!ghost) {
        // A non-fatal failure, so one run reports all missing ghosts; the continue keeps the
        // checks below from dereferencing an empty optional.
        ADD_FAILURE() << what << " is missing: redirar-tool trophies generate --track " << track.scene;
        continue;
      }
      EXPECT_EQ(ghost->GetObjectId(), track.scene + "-" + ShadowTypeTranslation::Translate(shadow)) << what;
      EXPECT_GT(ghost->GetLength(), 100) << what;
      EXPECT_EQ(ghost->StartPosition().raceTime, 0.0f) << what;
      // Compared as milliseconds, not as raw float seconds.
      EXPECT_EQ(ghost->GetRaceTime().ToMilliseconds(),
                track.trophyTimes.getTrophy(trophy).time().ToMilliseconds())
          << what;
    }
  }
}

TEST(ShippedTrophyGhosts, AMissingOneIsNothing) {
  EXPECT_FALSE(LoadShippedTrophyGhost("track-nowhere", ShadowType::Gold));
  EXPECT_EQ(TrophyGhostResource("track-01", ShadowType::Gold), "Shadows/track-01/track-01-gold");
}

}  // namespace
