#pragma once
// Hides the shadows that come too close to this component's object (the player's car) or
// to the camera when there is one: a translucent car drawn over the lens hides the track,
// and one sitting inside the player's car (on the grid, side by side) is a smear. Between
// the hiding distance and `fadeDistance` beyond it a shadow fades in, so it never pops.
#include "engine/base_behaviour.h"

class ShadowCarsManager;

class ShadowsVisibilityBehaviour : public engine::BaseBehaviour {
 public:
  explicit ShadowsVisibilityBehaviour(ShadowCarsManager* shadowsManager, float hidingDistance = 3.0f)
      : shadowsManager(shadowsManager), hidingDistance(hidingDistance) {}

  ShadowCarsManager* shadowsManager;
  float hidingDistance;      // world units
  float fadeDistance = 5.0f;  // from fully hidden to fully shown
  engine::GameObject* camera = nullptr;  // a second point to keep clear, when set

 protected:
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override { return {{"shadowsManager", shadowsManager != nullptr}}; }
};
