#pragma once
// The Achievements screen: every achievement of the games service with how far the
// player got, read anew each time the screen is shown. Without a games-service user it
// says how to get one instead.
#include <functional>
#include <optional>
#include <vector>

#include "engine/base_behaviour.h"
#include "services/games_service.h"

namespace engine {
class GameObject;
class Scene;
class Text;
}  // namespace engine

namespace Redirar {

class AchievementsScreenBehaviour : public engine::BaseBehaviour {
 public:
  // Nothing when no games-service user is signed in.
  using Source = std::function<std::optional<std::vector<AchievementProgress>>()>;
  struct Row {
    engine::GameObject* panel;
    engine::Text* name;
    engine::Text* description;
    engine::Text* progress;
  };
  AchievementsScreenBehaviour(Source source, std::vector<Row> rows, engine::Text* message)
      : source(std::move(source)), rows(std::move(rows)), message(message) {}
  void Refresh();

  Source source;
  std::vector<Row> rows;
  engine::Text* message;
  engine::Text* summary = nullptr;  // "5 of 7 unlocked"

 protected:
  void OnEnable() override { Refresh(); }
};

// Builds the list into `screen` (under its title) with room for `capacity` achievements.
AchievementsScreenBehaviour& BuildAchievementsScreen(engine::Scene& scene, engine::GameObject& screen,
                                                     AchievementsScreenBehaviour::Source source, int capacity = 8);

// The progress column: "Unlocked", "12 / 25" or "Locked".
std::string AchievementProgressText(const AchievementProgress& achievement);

}  // namespace Redirar
