#pragma once
// Flags that live for one run of the game and are never stored. Start-up makes the
// empty one; anything may find it again through GetInstance().
#include <cstdint>

namespace Kestrix::Saves {

class Session {
 public:
  static Session& GetInstance();
  // Replaces the process's session and returns the new one.
  static Session& CreateSession(std::int32_t multiplayerWinsInRow, bool singleplayerWin, bool specialOfferGameTime);
  static Session& CreateEmpty() { return CreateSession(0, false, false); }

  // A multiplayer win adds one; a loss starts again from zero.
  void MultiplayerWin() { ++multiplayerWinsInRow; }
  void MultiplayerLoss() { multiplayerWinsInRow = 0; }

  std::int32_t multiplayerWinsInRow = 0;
  bool singleplayerWin = false;       // the last single-player race earned a reward
  bool specialOfferGameTime = false;  // a race was played since the last special-offer check
  bool falseStartExplained = false;   // the false-start explanation was shown in this race
};

}  // namespace Kestrix::Saves
