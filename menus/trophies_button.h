#pragma once
// The main menu's trophy-ranking button and its one-time hint. A press asks the server
// where the player's trophy count ranks; a reply is stored (the track screens and the
// next results read it) and shows the world and national places in their popup;
// anything else shows nothing (the ranking is a bonus, never an error). The hint
// appears once the player has a trophy and goes for good at the first press.
#include <functional>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/liveness.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine
class PlayerBehaviour;

namespace Redirar {

class MenuPlayer;
class TrophiesPositionsPopupBehaviour;
class TooltipBehaviour;

class TrophiesButtonBehaviour : public engine::BaseBehaviour {
 public:
  // `popup` shows the places; `loadingAnimation` shows while the server is asked.
  TrophiesButtonBehaviour(TrophiesPositionsPopupBehaviour* popup, engine::GameObject* loadingAnimation)
      : popup(popup), loadingAnimation(loadingAnimation) {}
  void OnClick();
  bool Waiting() const { return waiting_; }

  TrophiesPositionsPopupBehaviour* popup;
  engine::GameObject* loadingAnimation;

 protected:
  std::vector<Dependency> Dependencies() const override { return {{"popup", popup != nullptr}}; }

 private:
  bool waiting_ = false;
  engine::Liveness liveness_;  // the menu may close before the ranking comes
};

class TrophiesPositionsTutorialBehaviour : public engine::BaseBehaviour {
 public:
  TrophiesPositionsTutorialBehaviour(TooltipBehaviour* tooltip, ::PlayerBehaviour* player, MenuPlayer* records,
                                     engine::Button* trophiesButton)
      : tooltip(tooltip), player(player), records(records), trophiesButton(trophiesButton) {}

  TooltipBehaviour* tooltip;
  ::PlayerBehaviour* player;
  MenuPlayer* records;
  engine::Button* trophiesButton;

 protected:
  void OnStart() override { Bind(); }
  void OnEnable() override {
    if (started_) Bind();
  }
  void OnDisable() override;

 private:
  void Bind();
  void Complete();
  engine::EventToken click_ = 0;
  bool started_ = false;
};

}  // namespace Redirar
