#pragma once
// The Race screen: one tile per difficulty level. An open level leads to its track list;
// a locked one shows what opens it (trophies, or its price) and leads to the shop.
#include "engine/base_behaviour.h"

namespace engine {
class RectTransform;
}

namespace Kestrix {
class UnlockBehaviour;
}

namespace Redirar {

class MenuStateMachine;
class MenuPlayer;

class DifficultyTilesBehaviour : public engine::BaseBehaviour {
 public:
  DifficultyTilesBehaviour(MenuStateMachine* menu, MenuPlayer* player, engine::RectTransform* container)
      : menu(menu), player(player), container(container) {}
  // Builds the tiles afresh from the catalogue and the player.
  void BuildTiles();

  MenuStateMachine* menu;
  MenuPlayer* player;
  engine::RectTransform* container;
  // Buys a locked level; without it a locked tile leads to the shop.
  Kestrix::UnlockBehaviour* unlocker = nullptr;

 protected:
  std::vector<Dependency> Dependencies() const override {
    return {{"menu", menu != nullptr}, {"player", player != nullptr}, {"container", container != nullptr}};
  }
};

}  // namespace Redirar
