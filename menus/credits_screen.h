#pragma once
// The Credits screen: who made the game and what it is built with.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace Redirar {

void BuildCreditsScreen(engine::Scene& scene, engine::GameObject& screen);

}  // namespace Redirar
