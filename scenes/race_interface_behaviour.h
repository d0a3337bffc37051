#pragma once
// The race HUD's root: assembles the pause button, the penalty-zone warning, the mini map
// and the control set of the chosen scheme when the scene is created, and is shown and
// hidden as a whole by the race state machine.
#include <functional>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "race/race_hud.h"

class PenaltyZoneMessage;

namespace Race {

class RaceStateMachineBehaviour;

// A top-down outline of the track with the cars on it, in its own rect (0..1 each way).
class MiniMap : public engine::BaseBehaviour {
 public:
  MiniMap(std::vector<engine::Vector2> outline, engine::GameObject* car);
  // The outline, scaled to fit the map's rect with the aspect ratio kept.
  const std::vector<engine::Vector2>& Outline() const { return outline_; }
  // The car's place on the map, updated every frame.
  engine::Vector2 CarPoint() const { return carPoint_; }
  engine::Vector2 MapPoint(engine::Vector3 world) const;

 protected:
  void OnLateFrame() override;

 private:
  std::vector<engine::Vector2> outline_;
  engine::GameObject* car_;
  engine::Vector2 min_, scale_;
  float extent_ = 1;
  engine::Vector2 carPoint_;
};

struct RaceInterfaceData {
  ObjectTemplate pauseButton;
  ObjectTemplate penaltyZoneWarning;
  ObjectTemplate miniMap;
  ObjectTemplate multiplayerInterface;
  // Builds the control set of the options' scheme under the HUD (the car controls).
  std::function<void(engine::GameObject& hud)> setupCarControls;
  RaceStateMachineBehaviour* raceStateMachine = nullptr;
  PenaltyZoneMessage* penalty = nullptr;
  bool multiplayer = false;
};

class RaceInterfaceBehaviour : public engine::BaseBehaviour {
 public:
  explicit RaceInterfaceBehaviour(RaceInterfaceData data) : data_(std::move(data)) {}
  void HideInterface() { gameObject().SetActive(false); }
  void ShowInterface() { gameObject().SetActive(true); }
  engine::GameObject* PauseButton() const { return pauseButton_; }
  engine::GameObject* MiniMapObject() const { return miniMap_; }
  RaceInterfaceData& Data() { return data_; }

 protected:
  void OnCreate() override;

 private:
  RaceInterfaceData data_;
  engine::GameObject* pauseButton_ = nullptr;
  engine::GameObject* miniMap_ = nullptr;
};

// The game's own pause button: a square at the top right.
engine::GameObject& PauseButtonTemplate(engine::Scene& scene, engine::GameObject& parent);

}  // namespace Race
