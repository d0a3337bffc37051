#pragma once
// The intro record: everything the game learns about the player at start-up.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "api/customization_records.h"
#include "api/json_record.h"

namespace Redirar {

struct UserTrophyResponseData {
  std::uint32_t earned = 0;
  std::uint32_t pending = 0;  // earned but not yet shown to the player

  // A static Fields() is what makes a type a Json::Record; without it, reading this struct as a
  // member would stop at the static_assert in Json::detail::Read. A member left out of the tuple
  // is neither read nor written, with no error.
  static constexpr auto Fields() {
    using R = UserTrophyResponseData;
    return std::make_tuple(Json::field("earned", &R::earned), Json::field("pending", &R::pending));
  }
};

// Each metal is a nested object, so a bad count is reported by its full path: 4294967296 gives
// "trophies.gold.earned is out of range".
struct UserTrophiesResponseData {
  UserTrophyResponseData bronze;
  UserTrophyResponseData silver;
  UserTrophyResponseData gold;
  UserTrophyResponseData platinum;

  static constexpr auto Fields() {
    using R = UserTrophiesResponseData;
    return std::make_tuple(Json::field("bronze", &R::bronze), Json::field("silver", &R::silver),
                           Json::field("gold", &R::gold), Json::field("platinum", &R::platinum));
  }
};

// The player's best on one track, as ranks and milliseconds.
struct UserIntroPlayerResponseData {
  std::uint32_t world_position = 0;  // 0 for no rank
  std::uint32_t national_position = 0;
  std::int64_t time = 0;
  // Replaced as a whole by the reply's list, in its order. The length is not checked, so test it
  // before indexing.
  std::vector<std::int64_t> split_times;

  static constexpr auto Fields() {
    using R = UserIntroPlayerResponseData;
    return std::make_tuple(Json::field("world_position", &R::world_position),
                           Json::field("national_position", &R::national_position), Json::field("time", &R::time),
                           Json::field("split_times", &R::split_times));
  }
};

struct UserIntroTracksResponseData {
  std::uint32_t id = 0;
  std::int64_t world_record = 0;
  std::int64_t national_record = 0;
  // Without a player object in the reply this stays at zero ranks, zero time and no splits.
  UserIntroPlayerResponseData player;
  bool unlocked = false;

  static constexpr auto Fields() {
    using R = UserIntroTracksResponseData;
    return std::make_tuple(Json::field("id", &R::id), Json::field("world_record", &R::world_record),
                           Json::field("national_record", &R::national_record), Json::field("player", &R::player),
                           Json::field("unlocked", &R::unlocked));
  }
};

// The days are separate keys, not a list, so a day missing from the reply reads as 0 and the
// others keep their places.
struct DailyBonusConfigResponse {
  std::uint32_t day_1 = 0;
  std::uint32_t day_2 = 0;
  std::uint32_t day_3 = 0;
  std::uint32_t day_4 = 0;
  std::uint32_t day_5 = 0;

  static constexpr auto Fields() {
    using R = DailyBonusConfigResponse;
    return std::make_tuple(Json::field("day_1", &R::day_1), Json::field("day_2", &R::day_2),
                           Json::field("day_3", &R::day_3), Json::field("day_4", &R::day_4),
                           Json::field("day_5", &R::day_5));
  }
};

// A push subscription stored for the player.
struct OneSignalUser {
  std::uint32_t id = 0;
  std::string osid;

  static constexpr auto Fields() {
    return std::make_tuple(Json::field("id", &OneSignalUser::id), Json::field("osid", &OneSignalUser::osid));
  }
};

// Reply of "intros/{0}?date={1}".
struct UserIntroResponseData {
  std::string game_version;
  std::uint32_t user_id = 0;
  std::uint32_t coins = 0;
  UserTrophiesResponseData trophies;
  std::vector<UserIntroTracksResponseData> tracks;
  bool show_adverts = false;
  bool fuel_init = false;
  std::uint8_t fuel_amount = 0;
  std::uint8_t fuel_capacity = 0;
  std::uint16_t free_fuel_after = 0;
  std::uint8_t fuel_entry_fee = 0;
  float fuel_consumption_rate = 0;
  std::uint8_t fuel_free_amount = 0;
  std::uint8_t fuel_rewarded_amount = 0;
  // Fuel that finding a multiplayer room costs; -1 when the server does not say (one
  // older than the field).
  std::int16_t room_fuel_cost = -1;
  std::uint64_t registered = 0;
  std::uint64_t now = 0;
  std::uint16_t free_coins_amount = 0;
  std::uint32_t free_coins_after = 0;
  std::uint16_t daily_bonus_count = 0;
  std::uint32_t daily_bonus_value = 0;
  DailyBonusConfigResponse daily_bonus_config;
  std::uint32_t sales_duration = 0;
  std::uint32_t sales_after = 0;
  std::uint32_t sales_custom_cooldown = 0;
  std::uint32_t sales_random_cooldown = 0;
  float sales_next_tier_chance = 0;
  std::vector<OneSignalUser> onesignal;
  CustomizationFetcherResponseData skins;
  UnlockedFetcherResponseData customizations;

  static constexpr auto Fields() {
    using R = UserIntroResponseData;
    return std::make_tuple(
        Json::field("game_version", &R::game_version), Json::field("user_id", &R::user_id),
        Json::field("coins", &R::coins), Json::field("trophies", &R::trophies), Json::field("tracks", &R::tracks),
        Json::field("show_adverts", &R::show_adverts), Json::field("fuel_init", &R::fuel_init),
        Json::field("fuel_amount", &R::fuel_amount), Json::field("fuel_capacity", &R::fuel_capacity),
        Json::field("free_fuel_after", &R::free_fuel_after), Json::field("fuel_entry_fee", &R::fuel_entry_fee),
        Json::field("fuel_consumption_rate", &R::fuel_consumption_rate),
        Json::field("fuel_free_amount", &R::fuel_free_amount),
        Json::field("fuel_rewarded_amount", &R::fuel_rewarded_amount),
        Json::field("room_fuel_cost", &R::room_fuel_cost), Json::field("registered", &R::registered),
        Json::field("now", &R::now), Json::field("free_coins_amount", &R::free_coins_amount),
        Json::field("free_coins_after", &R::free_coins_after),
        Json::field("daily_bonus_count", &R::daily_bonus_count),
        Json::field("daily_bonus_value", &R::daily_bonus_value),
        Json::field("daily_bonus_config", &R::daily_bonus_config),
        Json::field("sales_duration", &R::sales_duration), Json::field("sales_after", &R::sales_after),
        Json::field("sales_custom_cooldown", &R::sales_custom_cooldown),
        Json::field("sales_random_cooldown", &R::sales_random_cooldown),
        Json::field("sales_next_tier_chance", &R::sales_next_tier_chance), Json::field("onesignal", &R::onesignal),
        Json::field("skins", &R::skins), Json::field("customizations", &R::customizations));
  }
};

}  // namespace Redirar
