#pragma once
// The screens that show the player's own record: the trophy cabinet (the tally by kind
// and every track's trophy) and the profile (name, country, coins, trophies, tracks open
// and raced, and the best times). Both read the player again each time they are shown,
// so a race just run is in them.
#include <vector>

#include "engine/base_behaviour.h"

namespace engine {
class Scene;
class GameObject;
class Text;
}  // namespace engine

namespace Redirar {

class MenuPlayer;

class TrophiesScreenBehaviour : public engine::BaseBehaviour {
 public:
  explicit TrophiesScreenBehaviour(MenuPlayer* player) : player(player) {}
  MenuPlayer* player;
  engine::Text* counts[4] = {};  // bronze .. platinum
  engine::Text* total = nullptr;
  engine::Text* trackNames = nullptr;  // one line per track
  engine::Text* trackTrophies = nullptr;

 protected:
  void OnEnable() override { Show(); }
  void OnStart() override { Show(); }

 private:
  void Show();
};

class ProfileScreenBehaviour : public engine::BaseBehaviour {
 public:
  explicit ProfileScreenBehaviour(MenuPlayer* player) : player(player) {}
  MenuPlayer* player;
  engine::Text* nickname = nullptr;
  engine::Text* factNames = nullptr;
  engine::Text* factValues = nullptr;
  engine::Text* bestNames = nullptr;
  engine::Text* bestTimes = nullptr;

 protected:
  void OnEnable() override { Show(); }
  void OnStart() override { Show(); }

 private:
  void Show();
};

}  // namespace Redirar
