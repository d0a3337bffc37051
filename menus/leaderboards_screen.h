#pragma once
// The main menu's Leaderboards screen: the leaderboard screen with its three tabs over
// the menu's state machine, twenty rows a page.
#include "engine/scene.h"

namespace engine {
class StateMachine;
}
class NationalitiesListBehaviour;
class TracksListBehaviour;
class LeaderboardBehaviour;

namespace Redirar {

LeaderboardBehaviour& BuildMenuLeaderboards(engine::Scene& scene, engine::GameObject& screen,
                                            engine::StateMachine& machine, const TracksListBehaviour& tracks,
                                            const NationalitiesListBehaviour& nationalities);

}  // namespace Redirar
