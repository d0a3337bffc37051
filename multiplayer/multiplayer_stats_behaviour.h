#pragma once
// The player's record in rooms, as the multiplayer screen shows it: points, the most
// points ever held, rooms finished, wins and the win streaks.
#include "engine/base_behaviour.h"

namespace engine {
class Text;
}

class MultiplayerStatsBehaviour : public engine::BaseBehaviour {
 public:
  engine::Text* points = nullptr;
  engine::Text* maxPoints = nullptr;
  engine::Text* races = nullptr;
  engine::Text* wins = nullptr;
  engine::Text* winStreak = nullptr;
  engine::Text* maxWinStreak = nullptr;

  // From the player state; dashes before a start-up made one.
  void Show();

 protected:
  // The record changes with each room, so it is read each time the screen shows.
  void OnEnable() override { Show(); }
};
