#pragma once
// The Trophies screen: how many of each trophy the player's best times hold, the total,
// and the trophies of every track.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace Redirar {

class MenuPlayer;
class TrophiesScreenBehaviour;

TrophiesScreenBehaviour& BuildTrophiesScreen(engine::Scene& scene, engine::GameObject& screen, MenuPlayer& player);

}  // namespace Redirar
