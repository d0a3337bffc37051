#pragma once
// The server's ids of the fuel sources, read from the catalogue by the server's own
// reader (rules/fuel_catalogue.h). The game itself sends four of them; the others are
// applied by the server only.
#include <cstdint>
#include <filesystem>

#include "engine/base_behaviour.h"
#include "rules/fuel_catalogue.h"

namespace Kestrix {

using FuelSources = Redirar::Rules::FuelSources;

// The sources of content/catalogue/fuel.json; the default ids when it cannot be read.
FuelSources ShippedFuelSources();

class FuelSourceListBehaviour : public engine::BaseBehaviour {
 public:
  explicit FuelSourceListBehaviour(FuelSources sources = ShippedFuelSources()) : sources(sources) {}
  std::uint32_t getNewPlayer() const { return sources.newPlayer; }
  std::uint32_t getRewardedVideo() const { return sources.rewardedVideo; }
  std::uint32_t getTimer() const { return sources.timer; }
  std::uint32_t getMultiplayerStartup() const { return sources.multiplayerStartup; }
  std::uint32_t getMultiplayerWin() const { return sources.multiplayerWin; }
  std::uint32_t getRaceStartup() const { return sources.raceStartup; }
  std::uint32_t getRaceDuration() const { return sources.raceDuration; }

  FuelSources sources;

 protected:
  // Becomes the consumption queue's list while enabled.
  void OnEnable() override;
};

}  // namespace Kestrix
