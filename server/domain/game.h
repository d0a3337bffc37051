// The game's rules on the server: accounts, the intro, times and ranks, ghosts,
// coin transactions, customizations, push subscriptions and promotions. Each
// operation takes a request that the http layer has already checked for shape
// and range, runs one store transaction, and returns the status and JSON body.
// A rule that refuses a request throws Refusal, which becomes that reply.
#pragma once

#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "domain/catalogue.h"
#include "domain/copy_index.h"
#include "domain/purchase_verifier.h"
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

// One row of the room reward table: what a place (or a did-not-finish) pays.
struct RoomPlace {
  std::int64_t points = 0;
  std::int64_t coins = 0;
  std::int64_t fuel = 0;
};

// The server's own economy and room settings (fuel lives in the catalogue,
// which the game shares).
struct Rules {
  int free_coins_amount = 100;
  int free_coins_after = 14400;  // seconds between two free-coins claims
  std::array<int, 5> daily_bonus{100, 200, 300, 400, 500};
  int sales_duration = 3600;
  int sales_after = 300;
  int sales_custom_cooldown = 86400;
  int sales_random_cooldown = 172800;
  double sales_next_tier_chance = 0.3;
  int room_size = 4;
  int room_length = 300;   // seconds of the race window
  int room_countdown = 30; // seconds from a full room to the window; the lobby shows at most 0:59
  int room_fuel_cost = 2;
  std::vector<RoomPlace> room_places{{25, 300, 3}, {15, 200, 2}, {5, 100, 1}, {-5, 50, 0}};
  RoomPlace room_dnf{-10, 0, 0};
  // Pay a rewarded advert's fuel or free coins without a view token, as games from
  // before tokens ask; off, such a claim is refused.
  bool accept_unverified_advert_rewards = false;
};

struct CreateUser {
  std::string gid;
  std::string device_id;
  std::string nickname;
  std::int64_t country = 0;
  std::string profile;
  std::string proof;  // the games service's proof of the player, when it has one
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

struct FuelChange {
  std::int64_t user = 0;
  std::int64_t source = 0;
  std::int64_t amount = 0;
};

struct CoinPurchase {
  std::int64_t user = 0;
  std::int64_t value = 0;
  std::string product;
  std::string transaction;
  std::string payload;
};

struct RoomTime {
  std::int64_t room = 0;
  std::int64_t user = 0;
  std::int64_t time = 0;
  std::vector<std::int64_t> split_times;
  std::string ghost;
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
  Game(Store::Store& store, const Catalogue& catalogue, Rules rules, std::string game_version,
       const PurchaseVerifier& verifier, Clock clock = nullptr);

  // Whether a request may act for `user`: it must carry one of the player's keys,
  // or (with `accept_keyless`, for older games) none at all. Throws Refusal 401 for
  // a missing or wrong key and 400 for no such account.
  void Authorize(std::int64_t user, const std::optional<std::string>& key, bool accept_keyless);
  // The player whose push subscription this is; Refusal 404 when there is none.
  std::int64_t SubscriptionOwner(std::int64_t id);

  // The device look-up and a device account's creation prove possession of the device
  // id, so their account record carries a newly issued key. A games-service id proves
  // nothing by itself: its look-up carries a key only with the proof the account
  // registered at creation or linking (player_keys.h).
  Reply GooglePlayUser(const std::string& gid, const std::string& proof = {});
  Reply DeviceUser(const std::string& device_id);
  Reply Create(const CreateUser& req);
  Reply Link(std::int64_t user, const std::string& gid, const std::string& proof = {});
  Reply UpdateProfile(std::int64_t user, const std::string& profile);
  Reply Intro(std::int64_t user);
  Reply Finish(const FinishedRace& race);
  Reply TrackPosition(std::int64_t user, std::int64_t track);
  Reply TrophiesPosition(std::int64_t user);
  Reply TrophiesSeen(std::int64_t user);
  Reply Leaderboard(std::int64_t track, std::int64_t offset, std::int64_t limit, std::optional<std::int64_t> country);
  Reply MultiplayerLeaderboard(std::int64_t user, std::int64_t offset, std::int64_t limit,
                               std::optional<std::int64_t> country);
  // A row of a track's board whose ghost the player asked for: its 1-based rank on the
  // world board, or on this country's.
  struct BoardPlace {
    std::int64_t rank = 1;
    std::optional<std::int64_t> country;
  };
  Reply Ghosts(std::int64_t user, std::int64_t track, bool pb, bool wr, bool nr,
               std::optional<BoardPlace> rival = std::nullopt);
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
  // A view token for the promotion the player's game begins to show as a rewarded video.
  Reply AdvertToken(std::int64_t promo, std::int64_t user);

  // Fuel.
  // `token`: the advert's view token, for the rewarded-video source.
  Reply Fuel(const FuelChange& change, const std::optional<std::string>& token = std::nullopt);
  Reply InitFuel(std::int64_t user);
  // Free coins and coin packs.
  Reply FreeCoins(std::int64_t user, const std::optional<std::string>& token = std::nullopt);
  Reply PurchaseCoins(const CoinPurchase& p);
  // Multiplayer rooms.
  Reply FindRoom(std::int64_t user);
  Reply GetRoom(std::int64_t room);
  Reply RoomTimes(std::int64_t room);
  Reply PostRoomTime(const RoomTime& t);
  Reply LeaveRoom(std::int64_t room, std::int64_t user);
  Reply FinishRoom(std::int64_t room, std::int64_t user);
  // Finishes every room whose window has closed; returns how many it finished.
  int FinishDueRooms();

  // Operator grants, written to the ledgers with the reason.
  Reply GrantCoins(std::int64_t user, std::int64_t amount, const std::string& reason);
  Reply GrantFuel(std::int64_t user, std::int64_t amount, const std::string& reason);
  // Trophies by kind, bronze to platinum, and no coins with them: what support hands a
  // player whose winning race never reached the store. The tally, the intro and the
  // trophy rank count them as won.
  Reply GrantTrophies(std::int64_t user, const std::array<std::int64_t, 4>& counts, const std::string& reason);
  Reply ShowPlayer(std::int64_t user);

  const Catalogue& catalogue() const { return catalogue_; }

 private:
  std::int64_t NowMs() const { return clock_(); }
  std::int64_t Now() const { return clock_() / 1000; }
  Json UserJson(const Store::User& u);
  Json UserJson(Store::StoreTx& tx, const Store::User& u);
  // The record as other players see it (rooms, boards): without the ids that sign in
  // to the account and without its save.
  Json PublicUserJson(Store::StoreTx& tx, const Store::User& u);
  // The record with a newly issued key, for whoever proved possession of the account;
  // it replaces the key `holder` had before.
  Json KeyedUserJson(Store::StoreTx& tx, const Store::User& u, const std::string& holder);
  // The record for a games-service sign-in: keyed only with the registered proof.
  Json GamesServiceUserJson(Store::StoreTx& tx, const Store::User& u, const std::string& proof);
  Json RoomJson(Store::StoreTx& tx, const Store::Room& r);
  Json FuelReply(Store::StoreTx& tx, std::int64_t user, std::int64_t ledger_id, std::int64_t source,
                 std::int64_t amount);
  std::int64_t FreeFuelAfter(const Store::User& u) const;
  // Hands out a closed room's results once; false when it was finished before.
  bool CloseRoom(Store::StoreTx& tx, const Store::Room& room);
  bool PayDailyBonus(std::int64_t user);  // true when this call paid today's bonus
  // Redeems the view token of a watched advert, or refuses (422) the reward: no token
  // (unless older games are let in), not the player's, used before, or redeemed before
  // the promotion could have played to its end.
  void RedeemAdvertToken(Store::StoreTx& tx, std::int64_t user, const std::optional<std::string>& token);
  Json PlayerOnTrack(Store::StoreTx& tx, const Store::BestTime& t);
  Store::User RequireUser(Store::StoreTx& tx, std::int64_t id, bool lock = false);
  Store::StoreTx::UserOnTrack RequireUserOnTrack(Store::StoreTx& tx, std::int64_t id, std::int64_t track,
                                                 bool lock = false);
  const Track& RequireTrack(std::int64_t id);
  Json SkinsJson(const Store::User& u);
  // Refuses (422) a lap that is not plausible on its track, or a time under the track's
  // upload limit that comes without its ghost. The fingerprint of the lap, when it came
  // with one.
  std::optional<LapFingerprint> CheckLap(const Track& track, std::int64_t time_ms,
                                         const std::vector<std::int64_t>& splits, const std::string& ghost);
  // Refuses (422) a race on a track the player has not unlocked, one whose entry fee the
  // server refused, or one whose lap copies one already on the board.
  void CheckRaceOwned(const Track& track, std::int64_t user, const std::optional<LapFingerprint>& print);
  Json UnlockedJson(Store::StoreTx& tx, std::int64_t user);

  Store::Store& store_;
  const Catalogue& catalogue_;
  UploadChecks checks_;
  CopyIndex copies_;
  Rules rules_;
  const PurchaseVerifier& verifier_;
  std::string game_version_;
  Clock clock_;
};

}  // namespace Redirar::Server::Domain
