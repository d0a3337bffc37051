#pragma once
// The Tracks screen: the tracks of one difficulty level as tiles, each with the track's
// outline, its best time and the trophy that time earns. Every tile leads to the track's
// detail; a locked one shows its price on the tile, and the detail buys it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/math.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine


namespace Redirar {

class MenuStateMachine;
class MenuPlayer;

// A track's centre line as points in [0, 1] x [0, 1], its aspect kept; empty when unknown.
using TrackOutlines = std::function<std::vector<engine::Vector2>(const std::string& scene)>;

class TracksBehaviour : public engine::BaseBehaviour {
 public:
  TracksBehaviour(MenuStateMachine* menu, MenuPlayer* player, engine::RectTransform* container, engine::Text* title,
                  TrackOutlines outlines)
      : menu(menu), player(player), container(container), title(title), outlines(std::move(outlines)) {}
  // Shows the tracks of the level; an unknown level shows none.
  void SetDifficulty(std::uint32_t difficultyId);
  std::uint32_t Difficulty() const { return difficulty_; }

  MenuStateMachine* menu;
  MenuPlayer* player;
  engine::RectTransform* container;
  engine::Text* title;
  TrackOutlines outlines;

 protected:
  std::vector<Dependency> Dependencies() const override {
    return {{"menu", menu != nullptr}, {"player", player != nullptr}, {"container", container != nullptr}};
  }

 private:
  std::uint32_t difficulty_ = 0;
};

}  // namespace Redirar
