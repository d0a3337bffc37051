/*
 * Decides whether the multiplayer tile is open by comparing the player's trophies with a
 * requirement read from the catalogue. A click first refreshes the player's tally and the tile,
 * then raises one of two events, so the answer rests on current numbers and not on what the tile
 * last showed.
 */
#include "menus/multiplayer_tile.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "menus/menu_player.h"
#include "progress/track_catalogue.h"

namespace Redirar {

// Without a player the tile is locked, even at a requirement of 0.
bool MultiplayerTileBehaviour::isUnlocked() const { return player && player->TrophyCount() >= trophyRequirement; }

void MultiplayerTileBehaviour::Refresh() {
  const bool open = isUnlocked();
  if (lockedTile) lockedTile->SetActive(!open);
  if (unlockedTile) unlockedTile->SetActive(open);
  if (trophyNumber) trophyNumber->text = std::to_string(trophyRequirement);
}

void MultiplayerTileBehaviour::OnClick() {
  // The tally may have grown since the menu came up (a level bought, a race synced).
  if (player) player->Refresh();
  Refresh();
  if (isUnlocked())
    enterMultiplayer.Invoke();
  else
    notEnoughTrophies.Invoke(trophyRequirement, player ? player->TrophyCount() : 0);
}

std::string NotEnoughTrophiesText(std::uint32_t requirement, std::uint32_t trophies) {
  std::string text = "Win " + std::to_string(requirement) + (requirement == 1 ? " trophy" : " trophies") +
                     " to race in multiplayer rooms.";
  if (trophies > 0) text += " You have " + std::to_string(trophies) + ".";
  return text;
}

std::uint8_t MultiplayerTrophyRequirement() {
  try {
    std::ifstream in(CatalogueDirectory() / "multiplayer.json");
    if (!in) throw std::runtime_error("no catalogue/multiplayer.json");
    const nlohmann::json j = nlohmann::json::parse(in);
    const int requirement = j.at("trophyRequirement").get<int>();
    // Clamped before the cast, because a plain cast would wrap: 300 would become 44 instead of
    // 255.
    return static_cast<std::uint8_t>(std::clamp(requirement, 0, 255));
  } catch (const std::exception& e) {
    spdlog::warn("Multiplayer catalogue: {}; multiplayer is open to every player", e.what());
    return 0;
  }
}

}  // namespace Redirar
