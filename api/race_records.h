#pragma once
// Records of race times, ranks, leaderboards and ghosts. Times are whole milliseconds.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/customization_records.h"
#include "api/intro_records.h"
#include "api/json_record.h"
#include "api/player_records.h"

namespace Redirar {

// The coins one earned trophy pays, as the finished-race upload lists them.
struct CoinsData {
  std::string source;  // "Trophy " and the trophy's name: "Trophy Gold"
  std::int32_t amount = 0;

  // Builds the source by prefixing the name, so ("Gold", 400) gives {"Trophy Gold", 400}. The view
  // is turned into a std::string first because a literal and a string_view cannot be joined with
  // +.
  static CoinsData ForTrophy(std::string_view trophyName, std::int32_t coins) {
    return {"Trophy " + std::string(trophyName), coins};
  }

  static constexpr auto Fields() {
    return std::make_tuple(Json::field("source", &CoinsData::source), Json::field("amount", &CoinsData::amount));
  }
};

// One trophy a race earned, by its trophy-type name ("Bronze" ... "Platinum"), with the
// coins it pays.
struct EarnedTrophy {
  // There is no Fields() here, so this pair is not a wire record. The upload body keeps names and
  // coins in two separate lists, trophies and coins.
  std::string trophy;
  std::int32_t coins = 0;
};

// Body of "finishedraces".
struct FinishedRaceRequestData {
  std::int32_t user = 0;
  std::int32_t track = 0;
  // 61234 stands for 1 minute 1.234 seconds.
  std::int64_t time = 0;
  std::vector<std::int64_t> split_times;
  // A race that earns nothing leaves this list and coins empty; both keys are still written, as
  // [].
  std::vector<std::string> trophies;
  std::vector<CoinsData> coins;
  std::string ghost;  // Base64 ghost file

  // The tuple order is the key order of the written body, and the request tests compare that body
  // as exact text, so moving an entry changes the upload.
  static constexpr auto Fields() {
    using R = FinishedRaceRequestData;
    return std::make_tuple(Json::field("user", &R::user), Json::field("track", &R::track),
                           Json::field("time", &R::time), Json::field("split_times", &R::split_times),
                           Json::field("trophies", &R::trophies), Json::field("coins", &R::coins),
                           Json::field("ghost", &R::ghost));
  }
};

// Reply of "finishedraces".
struct UploadTimeResponseData {
  std::uint32_t id = 0;
  // Already counts the time just sent: a first upload of 44000 ms on a track comes back with 44000
  // here.
  std::int64_t world_record = 0;
  std::int64_t national_record = 0;
  // A nested record under the key "player", with the player's ranks such as world_position.
  UserIntroPlayerResponseData player;

  static constexpr auto Fields() {
    using R = UploadTimeResponseData;
    return std::make_tuple(Json::field("id", &R::id), Json::field("world_record", &R::world_record),
                           Json::field("national_record", &R::national_record), Json::field("player", &R::player));
  }
};

// Reply of "positions/{0}/tracks/{1}".
struct PositionResponseData {
  std::uint32_t user = 0;
  std::uint32_t track = 0;
  std::int64_t time = 0;
  std::vector<std::int64_t> split_times;
  // The leader has 1; 0 is the start value, left when the reply has no such key.
  std::uint32_t world_position = 0;
  std::uint32_t national_position = 0;
  std::int64_t world_record = 0;
  std::int64_t national_record = 0;
  std::uint32_t country = 0;
  std::string user_name;

  // The keys are tied to the members by hand. A misspelt key still compiles, and since unknown
  // keys are ignored on reading, it would show up as a member that stays at its start value.
  static constexpr auto Fields() {
    using R = PositionResponseData;
    return std::make_tuple(
        Json::field("user", &R::user), Json::field("track", &R::track), Json::field("time", &R::time),
        Json::field("split_times", &R::split_times), Json::field("world_position", &R::world_position),
        Json::field("national_position", &R::national_position), Json::field("world_record", &R::world_record),
        Json::field("national_record", &R::national_record), Json::field("country", &R::country),
        Json::field("user_name", &R::user_name));
  }
};

// Reply of "positions/{0}/trophies": the player's rank by trophy count.
struct TrophiesPositionResponseData {
  std::uint32_t user = 0;
  std::uint32_t trophies = 0;
  std::uint32_t world_position = 0;
  std::uint32_t national_position = 0;
  // 32-bit and unsigned like the trophies count, while the same key in the track replies holds a
  // 64-bit race time.
  std::uint32_t world_record = 0;
  std::uint32_t national_record = 0;
  std::uint32_t world_players = 0;
  std::uint32_t national_players = 0;
  std::uint32_t country = 0;
  std::string user_name;

  static constexpr auto Fields() {
    using R = TrophiesPositionResponseData;
    return std::make_tuple(
        Json::field("user", &R::user), Json::field("trophies", &R::trophies),
        Json::field("world_position", &R::world_position), Json::field("national_position", &R::national_position),
        Json::field("world_record", &R::world_record), Json::field("national_record", &R::national_record),
        Json::field("world_players", &R::world_players), Json::field("national_players", &R::national_players),
        Json::field("country", &R::country), Json::field("user_name", &R::user_name));
  }
};

// One row of a track's leaderboard.
struct LeaderboardsRowResponseData {
  // The name as plain text; the upload reply uses the same key for a nested record.
  std::string player;
  std::uint32_t country = 0;
  std::uint32_t rank = 0;  // 1 for the best
  std::int64_t time = 0;
  std::uint32_t track = 0;

  static constexpr auto Fields() {
    using R = LeaderboardsRowResponseData;
    return std::make_tuple(Json::field("player", &R::player), Json::field("country", &R::country),
                           Json::field("rank", &R::rank), Json::field("time", &R::time),
                           Json::field("track", &R::track));
  }
};

// The leaderboard reply is a bare array; it is read wrapped under "items".
struct LeaderboardsResponseData {
  // The server's text has no such key. Json::ReadWrapped is given the name "items" and puts the
  // array under it, so that name and the one in Fields() must stay the same.
  std::vector<LeaderboardsRowResponseData> items;

  static constexpr auto Fields() { return std::make_tuple(Json::field("items", &LeaderboardsResponseData::items)); }
};

// One row of the multiplayer board. It carries points where a track row has a time, and also the
// player's user_id.
struct MultiplayerLeaderboardsRowResponseData {
  std::uint32_t user_id = 0;
  std::string player;
  std::uint32_t country = 0;
  std::uint32_t rank = 0;
  std::uint32_t points = 0;

  static constexpr auto Fields() {
    using R = MultiplayerLeaderboardsRowResponseData;
    return std::make_tuple(Json::field("user_id", &R::user_id), Json::field("player", &R::player),
                           Json::field("country", &R::country), Json::field("rank", &R::rank),
                           Json::field("points", &R::points));
  }
};

// The player's own line of the multiplayer board: the player record and its rank.
struct MultiplayerLeaderboardUserResponseData : CreateUserResponseData {
  std::uint32_t user_position = 0;

  static constexpr auto Fields() {
    // Joins the base record's field list with the one key added here, so a single flat object such
    // as {"id": 12, "nickname": "Ana", "user_position": 17} fills inherited and own members alike.
    // A field added to CreateUserResponseData is picked up here without a change.
    return std::tuple_cat(CreateUserResponseData::Fields(),
                          std::make_tuple(Json::field("user_position", &MultiplayerLeaderboardUserResponseData::user_position)));
  }
};

// Reply of "leaderboard/multiplayer?...".
struct MultiplayerLeaderboardsResponseData {
  std::vector<MultiplayerLeaderboardsRowResponseData> leaderboard;
  // Sent apart from the rows, so the player's place is known even when it lies outside them, say
  // 17th when the rows stop at 10.
  MultiplayerLeaderboardUserResponseData user;
  std::uint32_t total_user_count = 0;
  std::uint32_t country_user_count = 0;

  static constexpr auto Fields() {
    using R = MultiplayerLeaderboardsResponseData;
    return std::make_tuple(Json::field("leaderboard", &R::leaderboard), Json::field("user", &R::user),
                           Json::field("total_user_count", &R::total_user_count),
                           Json::field("country_user_count", &R::country_user_count));
  }
};

// Reply of "ghosts/{0}/tracks/{1}?...": Base64 ghost files; empty when none was sent.
// The record ghosts come with their owners' looks, and a board row asked for by rank
// comes as the rival, with who drove it; an older server sends none of these, and an
// absent look reads as decal 0 (the catalogue's first free look).
struct GhostsResponseData {
  std::string personal;
  std::string world;
  std::string national;
  SkinsRequestData world_skins;
  SkinsRequestData national_skins;
  std::string rival;
  std::string rival_player;
  std::uint32_t rival_rank = 0;
  std::int64_t rival_time = 0;  // ms
  SkinsRequestData rival_skins;

  static constexpr auto Fields() {
    using R = GhostsResponseData;
    return std::make_tuple(Json::field("personal", &R::personal), Json::field("world", &R::world),
                           Json::field("national", &R::national), Json::field("world_skins", &R::world_skins),
                           Json::field("national_skins", &R::national_skins), Json::field("rival", &R::rival),
                           Json::field("rival_player", &R::rival_player), Json::field("rival_rank", &R::rival_rank),
                           Json::field("rival_time", &R::rival_time), Json::field("rival_skins", &R::rival_skins));
  }
};

}  // namespace Redirar
