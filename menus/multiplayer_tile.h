#pragma once
// The main menu's way into multiplayer: open once the player's trophies reach the tile's
// requirement (authored in the catalogue's multiplayer.json), otherwise locked, showing
// the trophies it needs. A click on the open tile enters multiplayer; on the locked one
// it tells the player how many trophies are still to win.
#include <cstdint>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace Redirar {

class MenuPlayer;

class MultiplayerTileBehaviour : public engine::BaseBehaviour {
 public:
  std::uint8_t trophyRequirement = 0;
  engine::Text* trophyNumber = nullptr;       // the requirement, on the locked tile
  engine::GameObject* lockedTile = nullptr;
  engine::GameObject* unlockedTile = nullptr;
  MenuPlayer* player = nullptr;
  engine::EventList<> enterMultiplayer;
  // With the requirement and the player's trophies.
  engine::EventList<std::uint32_t, std::uint32_t> notEnoughTrophies;

  bool isUnlocked() const;
  void OnClick();
  // Shows the locked or the open tile for the player's trophies now.
  void Refresh();

 protected:
  void OnEnable() override { Refresh(); }
  std::vector<Dependency> Dependencies() const override { return {{"player", player != nullptr}}; }
};

// "Win 2 trophies to race in multiplayer rooms. You have 1." (the second sentence only
// for a player with some).
std::string NotEnoughTrophiesText(std::uint32_t requirement, std::uint32_t trophies);

// The tile's requirement as authored: "trophyRequirement" of catalogue/multiplayer.json.
// A missing or broken file keeps multiplayer open (0) and says so in the log.
std::uint8_t MultiplayerTrophyRequirement();

}  // namespace Redirar
