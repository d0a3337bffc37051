#pragma once
// Applies what the closed room paid the player to the game's own records: points, the
// room count, wins and streaks, and (through hooks to the tank and the wallet) the fuel
// and coins: the tank and balance the server reported with the results where it did,
// else the fuel and coins won added to what the game holds.
#include <cstdint>
#include <functional>

#include "engine/base_behaviour.h"
#include "engine/event.h"

class MultiplayerRewardsBehaviour : public engine::BaseBehaviour {
 public:
  // The tank after the room (-1: not reported) and the fuel won.
  std::function<void(std::int16_t, std::uint8_t)> fuel;
  // The balance after the room (-1: not reported) and the coins won; saves the profile.
  std::function<void(std::int64_t, std::uint16_t)> coins;

  // Runs on the room's results; also callable by hand.
  void AddRewards();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::EventToken token_ = 0;
  bool subscribed_ = false;
};
