// The server's data, as the game rules see it. `Store` opens one transaction per
// request (`Read` or `Write`) and hands the rules a `StoreTx` whose methods are
// the only SQL the server runs. The methods are written once for both databases;
// `SqlDatabase` (sql.h) is what differs between SQLite and PostgreSQL.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/sql.h"

namespace Redirar::Server::Store {

struct User {
  std::int64_t id = 0;
  std::string gid;
  std::string device_id;
  std::string nickname;
  std::int64_t country = 0;
  std::string profile;
  std::int64_t coins = 0;
  std::int64_t points = 0;
  std::int64_t max_points = 0;
  std::int64_t races = 0;
  std::int64_t wins = 0;
  std::int64_t wins_in_row = 0;
  std::int64_t max_wins_in_row = 0;
  std::int64_t trophy_total = 0;
  std::int64_t trophy_at = 0;
  std::int64_t points_at = 0;
  bool show_adverts = true;
  std::string skins;  // JSON of the applied skins, empty for the defaults
  std::int64_t registered = 0;
};

struct NewUser {
  std::string gid;  // empty: none
  std::string device_id;
  std::string nickname;
  std::int64_t country = 0;
  std::string profile;
  std::int64_t coins = 0;
  std::int64_t registered = 0;
};

// A player's best on one track. `seq` orders equal times: the lower one was set first.
struct BestTime {
  std::int64_t seq = 0;
  std::int64_t user = 0;
  std::int64_t track = 0;
  std::int64_t country = 0;
  std::int64_t time_ms = 0;
  std::string splits;  // JSON array of milliseconds
  std::string ghost;   // Base64 ghost file, empty when the race came without one
  std::int64_t set_at = 0;
};

struct TimeRow {
  std::string nickname;
  std::int64_t country = 0;
  std::int64_t time_ms = 0;
};

struct PointsRow {
  std::int64_t user = 0;
  std::string nickname;
  std::int64_t country = 0;
  std::int64_t points = 0;
};

struct TrophyCount {
  std::int64_t earned = 0;
  std::int64_t pending = 0;
};
using TrophyCounts = std::array<TrophyCount, 4>;  // indexed by TrophyType: bronze .. platinum

struct Promo {
  std::int64_t id = 0;
  std::string title;
  std::string body;
  std::string target;
  std::int64_t duration_ms = 0;
  std::int64_t after_ms = 0;
  std::string image_hex;
  std::string image_type;
  std::int64_t starts_at = 0;
  std::int64_t ends_at = 0;
};

struct Subscription {
  std::int64_t id = 0;
  std::string osid;
};

class StoreTx {
 public:
  StoreTx(SqlTransaction& tx, Dialect d) : tx_(tx), dialect_(d) {}

  // Accounts. `lock` holds the player's row until the transaction ends; every
  // write that depends on a player's coins or times takes it first.
  std::optional<User> UserById(std::int64_t id, bool lock = false);
  std::optional<User> UserByGid(const std::string& gid);
  std::optional<User> UserByDevice(const std::string& device_id);
  std::int64_t InsertUser(const NewUser& u);  // throws StoreError(Unique) for a taken key
  void SetGid(std::int64_t user, const std::string& gid);
  void SetProfile(std::int64_t user, const std::string& profile);
  void SetSkins(std::int64_t user, const std::string& skins);

  // Coins. SpendCoins changes nothing and returns false when the balance is short.
  bool SpendCoins(std::int64_t user, std::int64_t amount);
  void AddCoins(std::int64_t user, std::int64_t amount);
  void AddLedger(std::int64_t user, std::int64_t value, const std::string& type, const std::string& data,
                 std::int64_t now);

  // Owned items: kind is "track", "difficulty", "decal", "color" or "addon".
  bool Owns(std::int64_t user, const std::string& kind, std::int64_t item);
  bool AddOwned(std::int64_t user, const std::string& kind, std::int64_t item);  // false if already owned
  std::vector<std::int64_t> Owned(std::int64_t user, const std::string& kind);

  // Times and ranks. Ranks are 1-based and distinct: by time, then by who set it first.
  std::optional<BestTime> Best(std::int64_t user, std::int64_t track, bool with_ghost = false);
  std::int64_t ReplaceBest(const BestTime& t);  // returns the new seq
  std::vector<BestTime> BestsOfUser(std::int64_t user);
  std::int64_t WorldRank(const BestTime& t);
  std::int64_t NationalRank(const BestTime& t);
  std::optional<std::int64_t> WorldRecord(std::int64_t track);
  std::optional<std::int64_t> NationalRecord(std::int64_t track, std::int64_t country);
  std::optional<BestTime> WorldBest(std::int64_t track);
  std::optional<BestTime> NationalBest(std::int64_t track, std::int64_t country);
  std::vector<TimeRow> Leaderboard(std::int64_t track, std::optional<std::int64_t> country, std::int64_t offset,
                                   std::int64_t limit);

  // Trophy tally and the ranking by trophy count (ties: who reached the count first).
  TrophyCounts Trophies(std::int64_t user);
  void AddTrophies(std::int64_t user, int type, std::int64_t count);
  void SeenTrophies(std::int64_t user);
  void SetTrophyTotal(std::int64_t user, std::int64_t total, std::int64_t at);
  std::int64_t TrophyRank(const User& u, std::optional<std::int64_t> country);
  std::int64_t TrophyPlayers(std::optional<std::int64_t> country);
  std::int64_t MostTrophies(std::optional<std::int64_t> country);

  // Multiplayer points ranking (ties: who reached the points first, then the older account).
  std::int64_t PointsRank(const User& u, std::optional<std::int64_t> country);
  std::vector<PointsRow> PointsLeaderboard(std::optional<std::int64_t> country, std::int64_t offset,
                                           std::int64_t limit);
  std::int64_t UserCount(std::optional<std::int64_t> country);

  // Push subscriptions.
  std::int64_t AddSubscription(std::int64_t user, const std::string& osid);  // existing id if already there
  std::vector<Subscription> Subscriptions(std::int64_t user);
  bool DeleteSubscription(std::int64_t id);

  // House promotions.
  std::int64_t InsertPromo(const Promo& p);
  std::optional<Promo> NextPromo(std::int64_t user, std::int64_t now);
  std::optional<Promo> PromoById(std::int64_t id);
  void RecordPromoView(std::int64_t promo, std::int64_t user, std::int64_t views, std::int64_t clicks);

 private:
  Rows Q(std::string_view sql, const std::vector<Value>& params = {}) { return tx_.Query(sql, params); }
  std::int64_t Count(std::string_view sql, const std::vector<Value>& params);

  SqlTransaction& tx_;
  Dialect dialect_;
};

class Store {
 public:
  explicit Store(std::unique_ptr<SqlDatabase> db) : db_(std::move(db)) {}
  static std::unique_ptr<Store> Open(const std::string& url, int connections);

  // fn may run more than once when the database asks for a retry; it must not
  // keep effects from an earlier attempt.
  void Read(const std::function<void(StoreTx&)>& fn);
  void Write(const std::function<void(StoreTx&)>& fn);
  int Migrate();
  bool Healthy();
  Dialect dialect() const { return db_->dialect(); }
  SqlDatabase& database() { return *db_; }

 private:
  std::unique_ptr<SqlDatabase> db_;
};

}  // namespace Redirar::Server::Store
