#pragma once
// The Profile screen: the player's card (nickname, country, coins and the rest of their
// facts) beside their best times.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace Redirar {

class MenuPlayer;
class ProfileScreenBehaviour;

ProfileScreenBehaviour& BuildProfileScreen(engine::Scene& scene, engine::GameObject& screen, MenuPlayer& player);

}  // namespace Redirar
