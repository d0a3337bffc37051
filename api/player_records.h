#pragma once
// Records of the account endpoints: creating, finding and linking players.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "api/json_record.h"

namespace Redirar {

// Body of "users" (games-service account) and "users/devices" (device account).
struct CreateUserRequestData {
  std::string gid;
  std::string device_id;
  std::string nickname;
  std::string country;  // the country id as decimal text
  std::string profile;  // always empty at creation
  std::vector<std::uint32_t> unlocked_tracks;

  static constexpr auto Fields() {
    using R = CreateUserRequestData;
    return std::make_tuple(Json::field("gid", &R::gid), Json::field("device_id", &R::device_id),
                           Json::field("nickname", &R::nickname), Json::field("country", &R::country),
                           Json::field("profile", &R::profile),
                           Json::field("unlocked_tracks", &R::unlocked_tracks));
  }
};

// The server's player record; also nested in room, fuel and leaderboard records.
struct CreateUserResponseData {
  std::int32_t id = 0;
  std::string gid;
  std::string device_id;
  std::string nickname;
  std::int32_t country = 0;
  std::string profile;  // Base64 save file, empty when none is stored
  std::vector<std::uint32_t> unlocked_difficulties;
  std::int32_t points = 0;
  std::int32_t max_points = 0;
  std::uint32_t races = 0;
  std::uint32_t wins = 0;
  std::uint32_t wins_in_row = 0;
  std::uint32_t max_wins_in_row = 0;
  std::uint8_t fuel = 0;
  // The account's secret key: only in the replies of creation and of the look-ups by
  // device or games-service id; empty everywhere else. It goes to Session::SetPlayerKey.
  std::string key;

  static constexpr auto Fields() {
    using R = CreateUserResponseData;
    return std::make_tuple(
        Json::field("id", &R::id), Json::field("gid", &R::gid), Json::field("device_id", &R::device_id),
        Json::field("nickname", &R::nickname), Json::field("country", &R::country),
        Json::field("profile", &R::profile), Json::field("unlocked_difficulties", &R::unlocked_difficulties),
        Json::field("points", &R::points), Json::field("max_points", &R::max_points),
        Json::field("races", &R::races), Json::field("wins", &R::wins),
        Json::field("wins_in_row", &R::wins_in_row), Json::field("max_wins_in_row", &R::max_wins_in_row),
        Json::field("fuel", &R::fuel), Json::field("key", &R::key));
  }
};

// Body of "users/{0}/links": the games-service id to attach to a device account.
struct LinkAccountsRequestData {
  std::string gid;

  static constexpr auto Fields() { return std::make_tuple(Json::field("gid", &LinkAccountsRequestData::gid)); }
};

// Body of "users/{0}": the cloud copy of the save file.
struct UpdateUserProfileRequestData {
  std::string profile;

  static constexpr auto Fields() {
    return std::make_tuple(Json::field("profile", &UpdateUserProfileRequestData::profile));
  }
};

}  // namespace Redirar
