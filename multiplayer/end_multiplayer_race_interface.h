#pragma once
// The room in its track scene once a run is over. After each run the lobby slides in
// with the room's standings: the player may race again while the window is open, or go
// back to the menu. When the window has closed and the room's results are in, a splash
// shows the player's place, the coins and fuel won (counting up from before) and the
// change of the multiplayer world and national ranks; it runs its timeline to the end by
// itself (a press skips to the end), then the final lobby lists every player's points of
// this room.
#include <cstdint>
#include <string>

#include "endrace/room_interfaces.h"
#include "engine/base_behaviour.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/event.h"

namespace engine {
class Canvas;
class Image;
class Text;
}  // namespace engine
namespace Race {
class RaceStateMachineBehaviour;
}
class EndRaceManager;
class LobbyBehaviour;
class RollingNumber;
class SplashAddition;

// The lobby's sliding panel: from beside the screen into view over a second of game time.
class EndScreen : public engine::BaseBehaviour {
 public:
  void Prepare();
  void Reset();
  void Activate() { gameObject().SetActive(true); }
  void Deactivate() { gameObject().SetActive(false); }
  void AnimateIn() { Slide(1); }
  void AnimateOut() { Slide(-1); }
  float Progress() const { return progress_; }
  float width = 1280;

 protected:
  void OnCreate() override { Prepare(); }
  void OnFrame() override;

 private:
  void Slide(int direction);
  void Place();
  float progress_ = 0;
  int direction_ = 0;
};

class MultiplayerSplashScreen : public engine::BaseBehaviour {
 public:
  engine::Text* placement = nullptr;
  engine::Image* placementImage = nullptr;  // the disc behind the place, in the place's colour
  engine::Image* leftPlacementImage = nullptr;
  engine::Image* rightPlacementImage = nullptr;
  // The podium's pictures; a place beyond the podium has none, and its pictures hide.
  std::string firstPlacement = "Trophies/gold.png", secondPlacement = "Trophies/silver.png",
              thirdPlacement = "Trophies/bronze.png", otherPlacement;
  engine::GameObject* info = nullptr;  // the coins, fuel and rank boxes, shown from NextTrophy on
  SplashAddition* coinsAddition = nullptr;
  SplashAddition* fuelAddition = nullptr;
  RollingNumber* coinsBalance = nullptr;
  RollingNumber* fuelBalance = nullptr;
  RollingNumber* worldPlacement = nullptr;
  RollingNumber* nationalPlacement = nullptr;
  SplashAddition* worldRankImprovement = nullptr;
  SplashAddition* nationalRankImprovement = nullptr;
  engine::Text* worldPlayers = nullptr;
  engine::Text* nationalPlayers = nullptr;
  engine::Image* nationalFlag = nullptr;
  engine::Text* nationalCode = nullptr;  // the country's code on the flag, for a flag picture not shipped
  std::string changeFormat = "{0}";
  std::string playersFormat = "of {0} drivers";
  engine::EventList<> OnDone;

  void Activate(const MultiplayerEndData& data);
  void SetTrophy();
  const std::string& GetPlacementSprite(std::uint32_t place) const;
  // The timeline's "info" step: the boxes of what the room paid and did to the ranks.
  void NextTrophy();
  void RollRewardNumbers();
  void RollWorldRank();
  void RollNationalRank();
  void TriggerDone();
  // The colour of a place: gold, silver and bronze for the podium.
  static engine::Color PlacementColor(std::uint32_t place);
  bool Playing() const { return playing_; }

 private:
  engine::Routine Timeline();
  MultiplayerEndData data_;
  bool playing_ = false;
};

class EndMultiplayerRaceInterfaceBehaviour : public engine::BaseBehaviour {
 public:
  EndRaceManager* endRace = nullptr;
  Race::RaceStateMachineBehaviour* machine = nullptr;
  LobbyBehaviour* lobby = nullptr;
  EndScreen* endScreen = nullptr;
  MultiplayerSplashScreen* splashScreen = nullptr;
  engine::Canvas* canvas = nullptr;
  float waitBeforeRacePoints = 0.6f;

  void Activate();
  void Deactive();
  void ShowLobby();
  void EndMultiplayer(const MultiplayerEndData& data);
  void ShowInterface();
  void HideInterface();
  void BackToMenu();
  void RestartRace();
  void PlayLobbyAnimation();

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Routine LobbyAnimation();
  engine::EventToken endRaceToken_ = 0, endToken_ = 0, doneToken_ = 0;
};
