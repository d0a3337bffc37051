#include "menus/leaderboards_screen.h"

#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "leaderboards/leaderboard_screen.h"

namespace Redirar {

LeaderboardBehaviour& BuildMenuLeaderboards(engine::Scene& scene, engine::GameObject& screen,
                                            engine::StateMachine& machine, const TracksListBehaviour& tracks,
                                            const NationalitiesListBehaviour& nationalities) {
  auto& list = screen.AddComponent<LeaderboardsListBehaviour>(&tracks, "track");
  LeaderboardScreenOptions options;
  options.machine = &machine;
  options.leaderboardList = &list;
  options.nationalities = &nationalities;
  options.tracks = &tracks;
  // A page fills the list and a little more, so the first scroll already asks for the next.
  options.count = 20;
  // The points board's world tab is the ranking the menu opens on; a third tab for it
  // would only show it again.
  options.pointsTab = false;
  options.fire = [&machine](const std::string& trigger) {
    // Changing tabs is one screen to the player: no interstitial between them.
    machine.SetBool("SkipAdvert", true);
    machine.SetTrigger(trigger);
  };
  return *BuildLeaderboardScreen(scene, screen, options).leaderboard;
}

}  // namespace Redirar
