/*
 * Shares one set of room hooks; without trackLoaded, every race is solo.
 */
#include "race/room_race.h"

namespace Race {

RoomRace& Rooms() {
  static RoomRace rooms;
  return rooms;
}

bool InRoomRace() { return Rooms().trackLoaded && Rooms().trackLoaded(); }

}  // namespace Race
