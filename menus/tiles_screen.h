#pragma once
// The shape of the Race screen (the difficulty levels) and the Tracks screen (a level's
// tracks): a title over a row of tiles laid out by a FixedTilesBehaviour. Their
// behaviours, which fill the tiles, join once the menu's state machine is made.
#include <cstdint>
#include <string>

namespace engine {
class GameObject;
class RectTransform;
class Scene;
}  // namespace engine

namespace Redirar {

// Builds the screen into `screen`: its title, the list `name` and under it the tiles'
// container, whose slots are at most `slotWidth` x `slotHeight`. Returns the container.
engine::RectTransform& BuildTilesScreen(engine::Scene& scene, engine::GameObject& screen, const std::string& title,
                                        const std::string& name, std::uint32_t slotWidth, std::uint32_t slotHeight);

}  // namespace Redirar
