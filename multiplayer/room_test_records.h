#pragma once
// Room records as the server sends them, for the room tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "api/room_records.h"
#include "multiplayer/multiplayer_game_state.h"

// Room 7 of `maxPlayers` whose race window runs from `start` to `end`, the server's clock at `now`.
inline Redirar::RoomResponseData RoomRecord(std::int64_t now, std::int64_t start, std::int64_t end,
                                            std::uint8_t maxPlayers) {
  Redirar::RoomResponseData r;
  r.id = 7;
  r.max_players = maxPlayers;
  r.length = 300;
  r.now = now;
  r.race_start_time = start;
  r.race_end_time = end;
  return r;
}

// Players "p<id>" with 10 points each.
inline std::vector<LobbyPlayer> Players(std::initializer_list<std::uint32_t> ids) {
  std::vector<LobbyPlayer> list;
  for (auto id : ids) {
    LobbyPlayer p;
    p.id = id;
    p.nickname = "p" + std::to_string(id);
    p.points = 10;
    list.push_back(p);
  }
  return list;
}
