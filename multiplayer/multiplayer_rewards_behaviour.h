#pragma once
// Applies what the closed room paid the player to the game's own records: points, the
// room count, wins and streaks, and (through hooks, the wallet and the tank being
// elsewhere) the coins and fuel won.
#include <cstdint>
#include <functional>

#include "engine/base_behaviour.h"
#include "engine/event.h"

class MultiplayerRewardsBehaviour : public engine::BaseBehaviour {
 public:
  std::function<void(std::uint8_t)> addFuel;
  std::function<void(std::uint16_t)> addCoins;  // and save the profile

  // Runs on the room's results; also callable by hand.
  void AddRewards();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::EventToken token_ = 0;
  bool subscribed_ = false;
};
