#pragma once
// The main menu scene's own behaviour: on start it reports the "mainMenu" milestone and
// applies the stored options, and the
// back key on the main screen asks "Do you want to quit the game?" (yes quits through
// the scene loader). The header's player card is kept up to date here too: its coins
// follow the wallet's change event, the rest is read every frame.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/liveness.h"
#include "model/wallet.h"

namespace engine {
class Image;
class Preferences;
class Text;
}
namespace Tracking {
class Analytics;
}

namespace Redirar {

class MenuStateMachine;
class MenuPlayer;
class PopupsBehaviour;

class MainMenuBehaviour : public engine::BaseBehaviour {
 public:
  MainMenuBehaviour(MenuStateMachine* menu, MenuPlayer* player, PopupsBehaviour* popups)
      : menu(menu), player(player), popups(popups) {}

  // The quit question; the Quit tile asks it too.
  void AskToQuit();
  // The achievements button: a player signed in to the games service sees an advert
  // first, then the achievements; anyone else hears achievementsUnavailable.
  void ShowAchievementsAfterAd();
  void ShowAchievements();
  std::function<bool()> signedIn;  // to the games service; unset: never
  engine::EventList<> achievementsUnavailable;

  MenuStateMachine* menu;
  MenuPlayer* player;
  PopupsBehaviour* popups;
  engine::Text* nickname = nullptr;
  engine::Image* flag = nullptr;
  engine::Text* coins = nullptr;
  engine::Text* trophies = nullptr;
  // Where the milestone goes and is remembered; nullptr: the process's analytics and the
  // local preferences.
  Tracking::Analytics* analytics = nullptr;
  engine::Preferences* preferences = nullptr;

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"menu", menu != nullptr}, {"player", player != nullptr}, {"popups", popups != nullptr}};
  }

 private:
  void ShowCoins(std::uint32_t balance);
  // Held while subscribed, so the event outlives the subscription however the scene and
  // the process's singletons are torn down.
  std::shared_ptr<Kestrix::Wallet> shown_;
  engine::Subscriptions wallet_;
  engine::Liveness liveness_;  // the advert may close after the menu went
};

}  // namespace Redirar
