#pragma once
// Wires the race scene's state machine: code fires named triggers into it ("PauseRace",
// "EndRace", ...) and its state objects show and hide the HUD, the pause menu and the
// end-of-race screens. Some triggers show an interstitial first; the back key has its
// own handler that the current state sets, so pausing with it never shows an advert.
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/state_machine.h"
#include "race/menu_screen_frame.h"

namespace Kestrix::Adverts {
class AdvertManager;
}

class TracksList;

namespace Race {

class PauseMenuBehaviour;

enum class eMenuScreen { PauseMenuScreen = 0, RaceStatsScreen = 1 };

struct RaceStateMachineData {
  engine::StateMachine* machine = nullptr;
  PauseMenuBehaviour* pauseMenu = nullptr;
  engine::GameObject* raceInterface = nullptr;
  engine::GameObject* endRaceInterface = nullptr;
  engine::GameObject* endMultiplayerInterface = nullptr;
  MenuScreenFrame* pauseMenuScreen = nullptr;
  MenuScreenFrame* raceStatsScreen = nullptr;
  // The catalogue: "TrackID" becomes the id of the scene's track. Without one (or for a
  // scene it does not list) `trackId` stands.
  const TracksList* tracksList = nullptr;
  int trackId = 0;
};

class RaceStateMachineBehaviour : public engine::BaseBehaviour {
 public:
  explicit RaceStateMachineBehaviour(RaceStateMachineData data) : data_(data) {}

  // Fires `name`, after an interstitial when it is one of the triggers that show one.
  void Trigger(const std::string& name);
  void Back();
  void PauseRace();
  void ResumeRace();
  void EndRace();
  void EndMultiplayerRace();
  void EndMultiplayer();
  void ShowTutorial();

  void ShowHeader();
  void HideHeader();
  void ChangeContent(const std::string& name);
  void SetProportions(float header, float footer);
  void SetButtons(bool back, bool accept);
  void SetRaceStatsButtons(const std::vector<std::string>& names);
  void SetMenuScreen(eMenuScreen screen);
  MenuScreenFrame* MenuScreen() const { return menuScreen; }
  // The room's end interface, which a room race adds after the machine was made.
  void SetEndMultiplayerInterface(engine::GameObject* ui) { data_.endMultiplayerInterface = ui; }

  engine::StateMachine& Machine() const { return *data_.machine; }
  engine::EventList<> escape;  // invoked when the back key goes down
  const std::vector<std::string>& TriggersWithAd() const { return triggersWithAd; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"machine", data_.machine != nullptr}, {"raceInterface", data_.raceInterface != nullptr}};
  }

 private:
  RaceStateMachineData data_;
  MenuScreenFrame* menuScreen = nullptr;
  Kestrix::Adverts::AdvertManager* ads = nullptr;
  std::vector<std::string> triggersWithAd;
};

// Registers the race's state objects under their type names.
void RegisterRaceStates(engine::StateObjectRegistry& registry);

}  // namespace Race
