#pragma once
// The main menu's footer: the buttons each screen shows along the bottom (the menu's state
// machine turns the groups on and off): back and save, credits and trophies, a track's
// leaderboard and ghosts, multiplayer (a tile that says how many trophies it needs while
// locked) and achievements, and the shop.
namespace engine {
class Button;
class GameObject;
class Scene;
}  // namespace engine

namespace Redirar {

class MenuPlayer;
class MultiplayerTileBehaviour;

struct MenuFooter {
  engine::Button* back = nullptr;
  engine::Button* accept = nullptr;
  engine::GameObject* socials = nullptr;
  engine::Button* credits = nullptr;
  engine::Button* trophies = nullptr;
  engine::GameObject* trackButtons = nullptr;
  engine::Button* leaderboard = nullptr;
  engine::Button* ghosts = nullptr;
  engine::GameObject* multiplayerButtons = nullptr;
  engine::Button* multiplayer = nullptr;
  MultiplayerTileBehaviour* multiplayerTile = nullptr;
  engine::Button* achievements = nullptr;
  engine::GameObject* shopButtons = nullptr;
  engine::Button* shop = nullptr;
};

MenuFooter BuildMenuFooter(engine::Scene& scene, engine::GameObject& footer, MenuPlayer& player);

}  // namespace Redirar
