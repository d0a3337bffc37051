#pragma once
// The main menu's first screen: the tile menu (race, rankings, profile, car customizer,
// options, quit), with the one-time hint that points at the rankings.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

class PlayerBehaviour;

namespace Redirar {

class MenuBehaviour;

// Builds the tiles into `screen`; a tile that names no scene goes to the menu's `open`,
// which the caller sets.
MenuBehaviour& BuildMainScreen(engine::Scene& scene, engine::GameObject& screen, PlayerBehaviour& player);

}  // namespace Redirar
