/*
 * Fills the record texts from the player state in one pass and keeps no copy, so Show must run
 * again after the record changes.
 */
#include "multiplayer/multiplayer_stats_behaviour.h"

#include <string>

#include "engine/ui/graphic.h"
#include "startup/player_state.h"

void MultiplayerStatsBehaviour::Show() {
  const Kestrix::PlayerState* player = Kestrix::PlayerState::GetInstance();
  // An unset text is skipped, so a screen can show only some of the figures.
  auto set = [](engine::Text* text, const std::string& value) {
    if (text) text->text = value;
  };
  if (!player) {
    for (engine::Text* t : {points, maxPoints, races, wins, winStreak, maxWinStreak}) set(t, "-");
    return;
  }
  set(points, std::to_string(player->GetPoints()));
  set(maxPoints, std::to_string(player->GetMaxPoints()));
  set(races, std::to_string(player->GetMultiplayerRaces()));
  set(wins, std::to_string(player->GetWins()));
  set(winStreak, std::to_string(player->GetWinStreak()));
  set(maxWinStreak, std::to_string(player->GetMaxWinStreak()));
}
