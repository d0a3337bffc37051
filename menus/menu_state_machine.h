#pragma once
// The main menu's controller. It sits on the menu canvas next to the menu's state machine
// (content/state_machines/main_menu.json), whose states are the screens: entering a state
// lays out the frame, shows that state's content screen and the footer buttons it wants.
// Code moves between screens only by firing triggers and setting the integer parameters
// "TrackID" and "DifficultyID"; where each leads is the asset's business.
//
// Escape (the back key) fires "Back" every time it goes down, unless a popup is open or
// was open at the end of the last frame: the popup's own cancel already answered it.
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/game_object.h"
#include "menus/menu_screen.h"

namespace engine {
class Button;
class StateMachine;
}  // namespace engine

namespace Redirar {

class MenuStateMachine : public engine::BaseBehaviour {
 public:
  MenuStateMachine(engine::StateMachine* machine, engine::RectTransform* header, engine::RectTransform* content,
                   engine::RectTransform* footer)
      : header(header), content(content), footer(footer), machine(machine) {}

  void ChangeScreen(const std::string& trigger);
  void TrackDetail(std::int32_t trackId);
  void Tracks(std::uint32_t diffcultyId);
  void EnterMultiplayer();
  void EnterMultiplayerLobby();
  void ExitMultiplayer();
  void EnterShop() { ChangeScreen("Shop"); }
  void SetProportions(float headerHeight, float footerHeight);
  // Shows the content screen named `changeTo` and hides the others (all of them when
  // none has the name). Every change but those into and out of multiplayer may show an
  // interstitial first; the advert manager decides whether one is due.
  void ChangeContent(const std::string& changeTo);
  void ActivateButtons(bool social, bool back, bool accept, bool trackButtons, bool multiplayerButtons,
                       bool shopButtons);
  // The component of type T on the first content screen that has one; nullptr for none.
  template <class T>
  T* GetScreen() const {
    for (engine::GameObject* s : screens)
      if (T* t = s->GetComponentInChildren<T>(true)) return t;
    return nullptr;
  }
  // The content screen shown now, or nullptr.
  engine::GameObject* CurrentContent() const;

  engine::RectTransform* header;
  engine::RectTransform* content;
  engine::RectTransform* footer;
  engine::Button* back = nullptr;
  engine::Button* accept = nullptr;
  engine::GameObject* socials = nullptr;
  engine::GameObject* trackButtons = nullptr;
  engine::GameObject* multiplayerButtons = nullptr;
  engine::GameObject* shopButtons = nullptr;

  engine::StateMachine* machine;
  MenuScreen screen;
  std::vector<engine::GameObject*> screens;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnLateFrame() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"machine", machine != nullptr}, {"header", header != nullptr}, {"content", content != nullptr},
            {"footer", footer != nullptr}, {"back", back != nullptr}, {"accept", accept != nullptr}};
  }

 private:
  bool PopupOpen() const;
  float headerHeight_ = 0.2083f;
  float footerHeight_ = 0.10625f;
  float laidOutFor_ = -1;
  bool popupWasOpen_ = false;
  std::string reportedScreen_;
};

}  // namespace Redirar
