#pragma once
// Hides the shadows that come too close to this component's object (the camera or the
// player's car): a translucent car drawn over the lens hides the track.
#include "engine/base_behaviour.h"

class ShadowCarsManager;

class ShadowsVisibilityBehaviour : public engine::BaseBehaviour {
 public:
  explicit ShadowsVisibilityBehaviour(ShadowCarsManager* shadowsManager, float hidingDistance = 3.0f)
      : shadowsManager(shadowsManager), hidingDistance(hidingDistance) {}

  ShadowCarsManager* shadowsManager;
  float hidingDistance;  // world units

 protected:
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override { return {{"shadowsManager", shadowsManager != nullptr}}; }
};
