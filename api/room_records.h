#pragma once
// Records of multiplayer rooms. Room clock values are whole seconds on the server's
// clock; race times are milliseconds.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "api/json_record.h"
#include "api/player_records.h"

namespace Redirar {

// Reply of "rooms/find?user_id={0}" and "rooms/{0}".
struct RoomResponseData {
  std::uint32_t id = 0;
  // Eight bits wide, so a reply with more than 255 here is refused as out of range instead of
  // being cut down.
  std::uint8_t max_players = 0;
  std::uint32_t length = 0;  // race window, seconds
  std::vector<CreateUserResponseData> users;
  std::uint32_t track = 0;
  // Sent along with the start and end so that waits can be worked out on one clock: with now 100
  // and race_start_time 130, the start is 30 seconds away whatever the device's clock says.
  std::int64_t now = 0;
  std::int64_t race_start_time = 0;  // 0 while the race is not scheduled
  std::int64_t race_end_time = 0;
  std::uint32_t average = 0;
  bool finished = false;

  static constexpr auto Fields() {
    using R = RoomResponseData;
    return std::make_tuple(Json::field("id", &R::id), Json::field("max_players", &R::max_players),
                           Json::field("length", &R::length), Json::field("users", &R::users),
                           Json::field("track", &R::track), Json::field("now", &R::now),
                           Json::field("race_start_time", &R::race_start_time),
                           Json::field("race_end_time", &R::race_end_time), Json::field("average", &R::average),
                           Json::field("finished", &R::finished));
  }
};

// One player's best in a room.
struct RoomRaceTimeResponseData {
  std::uint32_t id = 0;
  std::uint32_t room = 0;
  std::uint8_t position = 0;
  CreateUserResponseData user;
  std::int64_t time = 0;
  std::vector<std::int64_t> split_times;
  // Kept as the text the server sent; reading the record does not parse it.
  std::string inserted;
  std::string ghost;

  static constexpr auto Fields() {
    using R = RoomRaceTimeResponseData;
    return std::make_tuple(Json::field("id", &R::id), Json::field("room", &R::room),
                           Json::field("position", &R::position), Json::field("user", &R::user),
                           Json::field("time", &R::time), Json::field("split_times", &R::split_times),
                           Json::field("inserted", &R::inserted), Json::field("ghost", &R::ghost));
  }
};

// The room's times reply is a bare array; it is read wrapped under "times".
struct RoomRaceTimesResponseData {
  // The name must equal the one passed to Json::ReadWrapped, as the array arrives without a key.
  std::vector<RoomRaceTimeResponseData> times;
  static constexpr auto Fields() { return std::make_tuple(Json::field("times", &RoomRaceTimesResponseData::times)); }
};

// Body of POST "rooms/{0}/racetimes".
struct RoomRaceTimeRequestData {
  // Member order matters beyond the JSON: the record is also filled by position, as in {12, 59000,
  // {30000}, "R0g="}.
  std::uint32_t user = 0;
  std::int64_t time = 0;
  std::vector<std::int64_t> split_times;
  std::string ghost;

  static constexpr auto Fields() {
    using R = RoomRaceTimeRequestData;
    return std::make_tuple(Json::field("user", &R::user), Json::field("time", &R::time),
                           Json::field("split_times", &R::split_times), Json::field("ghost", &R::ghost));
  }
};

// Reply 201 of POST "rooms/{0}/racetimes".
struct RoomRaceTimeKeptData {
  bool kept = false;  // the time is the player's best in the room
  static constexpr auto Fields() { return std::make_tuple(Json::field("kept", &RoomRaceTimeKeptData::kept)); }
};

// One player's line in the finish reply.
struct RoomResultResponseData {
  CreateUserResponseData user;
  std::int64_t time = 0;
  std::uint8_t place = 0;  // 1 for the winner
  // Signed, because a race can cost points: -5 is a valid value.
  std::int32_t race_points = 0;
  std::int32_t total_points = 0;
  std::uint8_t race_fuel = 0;
  std::uint16_t race_coins = 0;
  // Needs a JSON true or false; a 1 makes the whole finish reply be refused.
  bool dnf = false;

  static constexpr auto Fields() {
    using R = RoomResultResponseData;
    return std::make_tuple(Json::field("user", &R::user), Json::field("time", &R::time),
                           Json::field("place", &R::place), Json::field("race_points", &R::race_points),
                           Json::field("total_points", &R::total_points), Json::field("race_fuel", &R::race_fuel),
                           Json::field("race_coins", &R::race_coins), Json::field("dnf", &R::dnf));
  }
};

// Serves for both the world and the national rank of the finish reply. total is 64 bits wide and
// may pass 4294967295, while from and to may not.
struct MultiplayerRanksData {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  std::uint64_t total = 0;

  static constexpr auto Fields() {
    using R = MultiplayerRanksData;
    return std::make_tuple(Json::field("from", &R::from), Json::field("to", &R::to), Json::field("total", &R::total));
  }
};

// Reply of "rooms/{0}/users/{1}" (leaving): the player's tank with the room's fee given
// back (-1 from a server that does not say).
struct LeaveRoomResponseData {
  std::int16_t fuel = -1;

  static constexpr auto Fields() { return std::make_tuple(Json::field("fuel", &LeaveRoomResponseData::fuel)); }
};

// Reply of "rooms/{0}/finish?user_id={1}". `coins` is the asking player's balance with
// the room's coins in it (-1 from a server that does not say).
struct RoomFinishResponseData {
  RoomResponseData room;
  std::vector<RoomResultResponseData> results;
  MultiplayerRanksData world_rank;
  MultiplayerRanksData national_rank;
  std::int64_t coins = -1;

  static constexpr auto Fields() {
    using R = RoomFinishResponseData;
    return std::make_tuple(Json::field("room", &R::room), Json::field("results", &R::results),
                           Json::field("world_rank", &R::world_rank), Json::field("national_rank", &R::national_rank),
                           Json::field("coins", &R::coins));
  }
};

}  // namespace Redirar
