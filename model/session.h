#pragma once
// Flags that live for one run of the game and are never stored. Start-up makes the
// empty one; anything may find it again through GetInstance().
#include <cstdint>
#include <string>

namespace Kestrix::Saves {

class Session {
 public:
  static Session& GetInstance();
  // Replaces the process's session and returns the new one.
  static Session& CreateSession(std::int32_t multiplayerWinsInRow, bool singleplayerWin, bool specialOfferGameTime);
  static Session& CreateEmpty() { return CreateSession(0, false, false); }

  // The signed-in account's secret key, from the account record that creation or a
  // look-up by device or games-service id returns (its `key`). The server client
  // sends it with every request that acts for the player. Replacing the session
  // keeps it: it belongs to the account, not to the flags of one run.
  void SetPlayerKey(std::string key) { playerKey = std::move(key); }
  const std::string& PlayerKey() const { return playerKey; }

  // A multiplayer win adds one; a loss starts again from zero.
  void MultiplayerWin() { ++multiplayerWinsInRow; }
  void MultiplayerLoss() { multiplayerWinsInRow = 0; }

  std::int32_t multiplayerWinsInRow = 0;
  bool singleplayerWin = false;       // the last single-player race earned a reward
  bool specialOfferGameTime = false;  // a race was played since the last special-offer check
  bool falseStartExplained = false;   // the false-start explanation was shown in this race

 private:
  std::string playerKey;  // never logged
};

}  // namespace Kestrix::Saves
