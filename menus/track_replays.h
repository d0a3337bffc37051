#pragma once
// "Watch laps" on a track's detail: the player's best and the track's platinum and gold
// trophy ghosts in the replay viewer, whose Back returns to the menu. A lap the game
// does not hold (no best yet) is left out.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace Redirar {

class TrackDetailBehaviour;

void AddTrackReplays(engine::Scene& scene, engine::GameObject& trackScreen, const TrackDetailBehaviour& detail,
                     engine::GameObject& alwaysActive);

}  // namespace Redirar
