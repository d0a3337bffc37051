#pragma once
// What a race asks of the multiplayer room it may be part of. The rooms live above the
// race (they race its scenes), so the game fills these hooks once at start; left unset,
// every race is a solo race.
#include <cstdint>
#include <functional>

namespace Race {

struct RoomRace {
  std::function<bool()> trackLoaded;  // the player is in the room's track scene
  std::function<void()> leftTrack;    // the player quit the room's track for the menu
  // The player's best time in the room, in seconds; 0 before the first.
  std::function<float()> playerTime;
  // Split `index` (from 0) of the player's and of the room leader's best time, in
  // milliseconds; 0 when there is none.
  std::function<std::int64_t(std::size_t index)> playerSplit;
  std::function<std::int64_t(std::size_t index)> leaderSplit;
};

RoomRace& Rooms();
// This race is a room's.
bool InRoomRace();

}  // namespace Race
