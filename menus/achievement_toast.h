#pragma once
// A short note at the top of the screen when the games service unlocks an achievement.
// Unlocks arrive whenever the service reports them, in whatever scene is running (most at
// the end of a race, a moment before the results open), so they wait in a process-wide
// queue. Each scene that shows them builds one AchievementToastBehaviour, which shows the
// queue's notes one after another, each for `duration` seconds of real time (a finished
// race freezes game time), and leaves the rest to the next scene when its own ends (with
// the one on screen, if the player had hardly seen it). The
// toast takes no taps: whatever is under it stays pressable.
#include <deque>
#include <string>

#include "engine/base_behaviour.h"
#include "services/games_service.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Scene;
class Text;
}  // namespace engine

namespace Redirar {

// The unlocks not shown yet, oldest first.
class AchievementToasts {
 public:
  static void Push(const AchievementProgress& unlocked) { Queue().push_back(unlocked); }
  static std::deque<AchievementProgress>& Queue();
  // Points `games`' unlock callback at the queue.
  static void Listen(GamesService& games);
};

class AchievementToastBehaviour : public engine::BaseBehaviour {
 public:
  AchievementToastBehaviour(engine::GameObject* panel, engine::CanvasGroup* group, engine::Text* name)
      : panel(panel), group(group), name(name) {}

  engine::GameObject* panel;
  engine::CanvasGroup* group;
  engine::Text* name;
  float duration = 3.5f;
  // The name on screen now; empty while nothing is shown.
  const std::string& Showing() const { return showing_.name; }

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"panel", panel != nullptr}, {"group", group != nullptr}, {"name", name != nullptr}};
  }

 private:
  AchievementProgress showing_;
  float shownFor_ = 0;
};

// The toast on a canvas of its own above everything in `scene`, `top` reference pixels
// below the top edge (below a screen's header, where the header holds buttons).
AchievementToastBehaviour& BuildAchievementToast(engine::Scene& scene, float top = 18);

}  // namespace Redirar
