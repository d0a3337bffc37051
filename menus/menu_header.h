#pragma once
// The main menu's header: the game's name, and the player's card with the flag and nickname, the
// coins and the trophy count (a button that asks for the trophies' ranking). The fuel
// and free-coins buttons join it where the menu is put together.
namespace engine {
class Button;
class GameObject;
class Image;
class Scene;
class Text;
}  // namespace engine

namespace Redirar {

// What the menu fills in later.
struct MenuHeader {
  engine::Text* nickname = nullptr;
  engine::Image* flag = nullptr;  // the player's nationality, before the nickname
  engine::Text* coins = nullptr;
  engine::Text* trophies = nullptr;
  engine::Button* trophiesButton = nullptr;
};

// Builds the header into `header` (its card is the child "PlayerCard").
MenuHeader BuildMenuHeader(engine::Scene& scene, engine::GameObject& header);

}  // namespace Redirar
