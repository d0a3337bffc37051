#pragma once
// The one-time hint at the main menu's leaderboard button: a tooltip over the Rankings
// tile until the player has pressed it once (the tutorial's Leaderboard step), which is
// then kept in the profile.
#include <functional>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"

class PlayerBehaviour;
namespace engine {
class Button;
class Scene;
}  // namespace engine

namespace Redirar {
class TooltipBehaviour;
}

namespace Redirar::Tutorials {

class LeaderboardTutorialBehaviour : public engine::BaseBehaviour {
 public:
  // Builds the tooltip under the button; it starts inactive.
  using TooltipTemplate = std::function<TooltipBehaviour&(engine::Scene&, engine::GameObject& parent)>;
  // The button may not exist yet when the menu is built (the tiles lay themselves out).
  using ButtonLookup = std::function<engine::Button*()>;
  LeaderboardTutorialBehaviour(TooltipTemplate tooltipTemplate, ::PlayerBehaviour* player, ButtonLookup leaderboardButton,
                               std::string text)
      : tooltipTemplate(std::move(tooltipTemplate)), player(player), leaderboardButton(std::move(leaderboardButton)),
        text(std::move(text)) {}

  TooltipTemplate tooltipTemplate;
  ::PlayerBehaviour* player;
  ButtonLookup leaderboardButton;
  std::string text;
  TooltipBehaviour* tooltip = nullptr;

 protected:
  void OnEnable() override {
    if (tooltip) Bind();
  }
  void OnDisable() override;
  void OnLateFrame() override;

 private:
  void Bind();
  void Complete();
  engine::Button* button_ = nullptr;
  engine::EventToken click_ = 0;
  bool done_ = false;
};

// The hint on the main menu's Rankings tile, under the tile menu `tiles`.
void AddLeaderboardTutorial(engine::Scene& scene, engine::GameObject& tiles, ::PlayerBehaviour& player);

}  // namespace Redirar::Tutorials
