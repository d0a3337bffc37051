// The game's rules on the server: accounts, the intro, times and ranks, ghosts,
// coin transactions, customizations, push subscriptions and promotions. Each
// operation takes a request that the http layer has already checked for shape
// and range, runs one store transaction, and returns the status and JSON body.
// A rule that refuses a request throws Refusal, which becomes that reply.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "domain/catalogue.h"
#include "domain/upload_checks.h"
#include "store/store.h"

namespace Redirar::Server::Domain {

using Json = nlohmann::ordered_json;

struct Reply {
  int status = 200;
  Json body;
};

class Refusal : public std::runtime_error {
 public:
  Refusal(int status, const std::string& why) : std::runtime_error(why), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Values of the intro reply that belong to fuel, free coins, the daily bonus and
// sales; configuration until those rules are served.
struct IntroSettings {
  // true until "fuels/inits" is served: the game retries that call without end otherwise.
  bool fuel_init = true;
  int fuel_capacity = 10;
  int fuel_amount = 10;
  int free_fuel_after = 0;
  int fuel_entry_fee = 1;
  double fuel_consumption_rate = 0.5;
  int fuel_free_amount = 5;
  int fuel_rewarded_amount = 3;
  int free_coins_amount = 100;
  int free_coins_after = 0;
  std::array<int, 5> daily_bonus{100, 200, 300, 400, 500};
  int sales_duration = 3600;
  int sales_after = 300;
  int sales_custom_cooldown = 86400;
  int sales_random_cooldown = 172800;
  double sales_next_tier_chance = 0.3;
};

struct CreateUser {
  std::string gid;
  std::string device_id;
  std::string nickname;
  std::int64_t country = 0;
  std::string profile;
};

struct FinishedRace {
  std::int64_t user = 0;
  std::int64_t track = 0;
  std::int64_t time = 0;
  std::vector<std::int64_t> split_times;
  std::string ghost;
};

struct Purchase {
  std::int64_t user = 0;
  std::int64_t value = 0;
  std::string type;  // track, difficulty, decal, color, addon
  std::int64_t item = 0;
};

struct SkinValue {
  std::int64_t decal = 0;
  std::vector<std::int64_t> colors;
  std::int64_t addon = 0;
};

struct Skins {
  SkinValue car_body, wheels, helmet;
};

class Game {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds since 1970
  Game(Store::Store& store, const Catalogue& catalogue, IntroSettings intro, std::string game_version,
       Clock clock = nullptr);

  Reply GooglePlayUser(const std::string& gid);
  Reply DeviceUser(const std::string& device_id);
  Reply Create(const CreateUser& req);
  Reply Link(std::int64_t user, const std::string& gid);
  Reply UpdateProfile(std::int64_t user, const std::string& profile);
  Reply Intro(std::int64_t user);
  Reply Finish(const FinishedRace& race);
  Reply TrackPosition(std::int64_t user, std::int64_t track);
  Reply TrophiesPosition(std::int64_t user);
  Reply TrophiesSeen(std::int64_t user);
  Reply Leaderboard(std::int64_t track, std::int64_t offset, std::int64_t limit, std::optional<std::int64_t> country);
  Reply MultiplayerLeaderboard(std::int64_t user, std::int64_t offset, std::int64_t limit,
                               std::optional<std::int64_t> country);
  Reply Ghosts(std::int64_t user, std::int64_t track, bool pb, bool wr, bool nr);
  Reply Transaction(const Purchase& p);
  Reply GetSkins(std::int64_t user);
  Reply SetSkins(std::int64_t user, const Skins& skins);
  Reply Unlocked(std::int64_t user);
  Reply Subscribe(std::int64_t user, const std::string& osid);
  Reply Unsubscribe(std::int64_t id);
  Reply NextPromo(std::int64_t user);
  // The picture's bytes as hex and its media type; Refusal 404 when none.
  std::pair<std::string, std::string> PromoBackground(std::int64_t promo);
  Reply PromoView(std::int64_t promo, std::int64_t user, std::int64_t views, std::int64_t clicks);

  const Catalogue& catalogue() const { return catalogue_; }

 private:
  std::int64_t NowMs() const { return clock_(); }
  Json UserJson(const Store::User& u);
  Json PlayerOnTrack(Store::StoreTx& tx, const Store::BestTime& t);
  Store::User RequireUser(Store::StoreTx& tx, std::int64_t id, bool lock = false);
  const Track& RequireTrack(std::int64_t id);
  Json SkinsJson(const Store::User& u);
  Json UnlockedJson(Store::StoreTx& tx, std::int64_t user);

  Store::Store& store_;
  const Catalogue& catalogue_;
  UploadChecks checks_;
  IntroSettings intro_;
  std::string game_version_;
  Clock clock_;
};

}  // namespace Redirar::Server::Domain
