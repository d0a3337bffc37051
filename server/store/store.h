// The server's data, as the game rules see it. `Store` opens one transaction per
// request (`Read` or `Write`) and hands the rules a `StoreTx` whose methods are
// the only SQL the server runs. The methods are written once for both databases;
// `SqlDatabase` (sql.h) is what differs between SQLite and PostgreSQL.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/group_commit.h"
#include "store/rank_follower.h"
#include "store/rank_sync.h"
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
  std::int64_t fuel = 0;
  bool fuel_init = false;
  std::int64_t free_fuel_at = 0;   // seconds; the canister is ready from then on
  std::int64_t free_coins_at = 0;  // seconds; free coins may be claimed from then on
  std::int64_t bonus_day = 0;      // the last day (days since 1970, UTC) a daily bonus was paid
  std::int64_t bonus_streak = 0;   // that day's place in the bonus cycle, 1-based
};

struct NewUser {
  std::string gid;  // empty: none
  std::string device_id;
  std::string nickname;
  std::int64_t country = 0;
  std::string profile;
  std::int64_t coins = 0;
  std::int64_t fuel = 0;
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

struct LedgerRow {
  std::int64_t id = 0;
  std::int64_t value = 0;
  std::string type;  // coins: the kind of booking; fuel: the source id in decimal
  std::string data;  // JSON
  std::int64_t created_at = 0;
};

// A store purchase of coins, booked once under the store's transaction id.
struct BookedPurchase {
  std::string transaction;
  std::int64_t user = 0;
  std::string product;
  std::int64_t coins = 0;
  std::int64_t ledger_id = 0;
  std::int64_t created_at = 0;
};

struct Room {
  std::int64_t id = 0;
  std::int64_t track = 0;
  std::int64_t max_players = 0;
  std::int64_t length = 0;     // seconds of the race window
  std::int64_t countdown = 0;  // seconds from filling up to the window's start
  std::int64_t fuel_cost = 0;
  std::int64_t players = 0;
  std::int64_t created_at = 0;
  std::int64_t race_start = 0;  // seconds; 0 while the room fills
  std::int64_t race_end = 0;
  bool finished = false;
};

struct RoomMember {
  std::int64_t room = 0;
  std::int64_t user = 0;
  std::int64_t seat = 0;  // join order
  bool open = true;
  std::int64_t best_ms = 0;  // 0: no time yet
  std::int64_t best_at = 0;  // milliseconds; orders equal times
  std::string splits;        // JSON array
  std::string ghost;
  std::string result;  // JSON of the member's result once the room is finished
};

enum class RowLock { None, Share, Update };

class StoreTx {
 public:
  StoreTx(SqlTransaction& tx, Dialect d, RankSync& ranks)
      : tx_(tx), dialect_(d), ranks_(ranks), written_times_(own_times_) {}
  // One request of a group commit: the index caught up when its batch began, and
  // `batch_times` holds the times the batch wrote so far (none of them in the index).
  StoreTx(SqlTransaction& tx, Dialect d, RankSync& ranks, std::vector<RankIndex::Row>& batch_times)
      : tx_(tx), dialect_(d), ranks_(ranks), ranks_synced_(true), written_times_(batch_times) {}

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
  std::int64_t AddLedger(std::int64_t user, std::int64_t value, const std::string& type, const std::string& data,
                         std::int64_t now);  // returns the row's id
  std::vector<LedgerRow> Ledger(std::int64_t user);
  void SetFreeCoinsAt(std::int64_t user, std::int64_t at);
  void SetShowAdverts(std::int64_t user, bool show);
  // Pays today's daily bonus at most once: returns the day of the cycle (1..5)
  // when `today` had not been paid yet, nothing when it had.
  std::optional<std::int64_t> TakeDailyBonus(std::int64_t user, std::int64_t today);

  // Coin packs. InsertPurchase returns false when the transaction is booked already.
  bool InsertPurchase(const BookedPurchase& p);
  std::optional<BookedPurchase> PurchaseByTransaction(const std::string& transaction);

  // Fuel. Every change writes a fuel ledger row beside it, as coins do.
  bool SpendFuel(std::int64_t user, std::int64_t amount);  // false, changing nothing, when short
  void SetFuel(std::int64_t user, std::int64_t fuel);
  void SetFuelInit(std::int64_t user);
  void SetFreeFuelAt(std::int64_t user, std::int64_t at);
  std::int64_t AddFuelLedger(std::int64_t user, std::int64_t value, std::int64_t source, const std::string& data,
                             std::int64_t now);
  std::vector<LedgerRow> FuelLedger(std::int64_t user);

  // The multiplayer record after a room: points, races, wins and the runs of wins.
  void SetMultiplayerRecord(const User& u);

  // Rooms. LockRooms serialises every change of who sits in which room across
  // all server processes until the transaction ends.
  void LockRooms();
  std::optional<Room> RoomById(std::int64_t id, RowLock lock = RowLock::None);
  std::optional<std::int64_t> OpenRoomOf(std::int64_t user);
  std::optional<Room> OldestFillingRoom();
  std::int64_t InsertRoom(const Room& r);
  // Seats the player; false, changing nothing, when the room is full.
  bool AddMember(std::int64_t room, std::int64_t user);
  bool RemoveMember(std::int64_t room, std::int64_t user);
  void ScheduleRoom(std::int64_t room, std::int64_t start, std::int64_t end);
  std::vector<RoomMember> Members(std::int64_t room, bool with_ghosts);
  // Keeps the time only when the member's room is open and it beats the member's best.
  bool SetRoomTime(std::int64_t room, std::int64_t user, std::int64_t ms, std::int64_t at, const std::string& splits,
                   const std::string& ghost);
  bool MarkRoomFinished(std::int64_t room);  // true for the one call that finished it
  void CloseMember(std::int64_t room, std::int64_t user, const std::string& result);
  std::vector<std::int64_t> DueRooms(std::int64_t now, std::int64_t limit);

  // Settings that every server process on the store shares (maintenance).
  std::optional<std::string> Setting(const std::string& name);
  void SetSetting(const std::string& name, const std::string& value);

  // Owned items: kind is "track", "difficulty", "decal", "color" or "addon".
  bool Owns(std::int64_t user, const std::string& kind, std::int64_t item);
  bool AddOwned(std::int64_t user, const std::string& kind, std::int64_t item);  // false if already owned
  std::vector<std::int64_t> Owned(std::int64_t user, const std::string& kind);

  // Times and ranks. Ranks are 1-based and distinct: by time, then by who set it first.
  // Ranks and pages come from the process's rank index, brought up to date with
  // the store once per transaction; they include the times this transaction wrote.
  std::optional<BestTime> Best(std::int64_t user, std::int64_t track, bool with_ghost = false);
  // The player's account and best time on a track (no ghost) in one statement,
  // for requests that need both: a statement fewer for the single writer, a
  // round trip fewer on PostgreSQL. `lock` as for UserById.
  struct UserOnTrack {
    User user;
    std::optional<BestTime> best;
  };
  std::optional<UserOnTrack> UserWithBest(std::int64_t user, std::int64_t track, bool lock = false);
  std::int64_t ReplaceBest(const BestTime& t);  // returns the new seq
  std::vector<BestTime> BestsOfUser(std::int64_t user);
  std::int64_t WorldRank(const BestTime& t);
  std::int64_t NationalRank(const BestTime& t);
  std::optional<std::int64_t> WorldRecord(std::int64_t track);
  std::optional<std::int64_t> NationalRecord(std::int64_t track, std::int64_t country);
  std::optional<BestTime> WorldBest(std::int64_t track);
  std::optional<BestTime> NationalBest(std::int64_t track, std::int64_t country);
  // The time (with its ghost) at this 0-based place of the world or a national board.
  std::optional<BestTime> TimeAt(std::int64_t track, std::optional<std::int64_t> country, std::int64_t offset);
  std::vector<TimeRow> Leaderboard(std::int64_t track, std::optional<std::int64_t> country, std::int64_t offset,
                                   std::int64_t limit);
  // Catches the rank index up with the store (done by the rank methods themselves).
  void SyncRanks();
  // The times this transaction wrote, for the index to learn once they commit.
  const std::vector<RankIndex::Row>& written_times() const { return written_times_; }

  // Trophy tally and the ranking by trophy count (ties: who reached the count first).
  TrophyCounts Trophies(std::int64_t user);
  void AddTrophies(std::int64_t user, int type, std::int64_t count);
  void SeenTrophies(std::int64_t user);
  void SetTrophyTotal(std::int64_t user, std::int64_t total, std::int64_t at);
  // A paying lap in one go: `counts` more trophies of each kind (bronze ..
  // platinum), the new total reached at `at`, and `coins` more coins.
  void AwardTrophies(std::int64_t user, const std::array<std::int64_t, 4>& counts, std::int64_t total,
                     std::int64_t at, std::int64_t coins);
  std::int64_t TrophyRank(const User& u, std::optional<std::int64_t> country);
  std::int64_t TrophyPlayers(std::optional<std::int64_t> country);
  std::int64_t MostTrophies(std::optional<std::int64_t> country);

  // Multiplayer points ranking (ties: who reached the points first, then the older account).
  std::int64_t PointsRank(const User& u, std::optional<std::int64_t> country);
  std::vector<PointsRow> PointsLeaderboard(std::optional<std::int64_t> country, std::int64_t offset,
                                           std::int64_t limit);
  std::int64_t UserCount(std::optional<std::int64_t> country);

  // Player keys, as digests. AddPlayerKey replaces the key `holder` had (a device id or a
  // games-service proof, see the migration) and leaves every other holder's key alone.
  void AddPlayerKey(std::int64_t user, const std::string& digest, std::int64_t now, const std::string& holder);
  // Advert view tokens, by digest. UseAdvertToken marks the player's unused token used
  // and returns when it was issued and for which promotion; nothing for a token that is
  // not the player's or was used before.
  void IssueAdvertToken(const std::string& digest, std::int64_t user, std::int64_t promo, std::int64_t now_ms);
  std::optional<std::pair<std::int64_t, std::int64_t>> UseAdvertToken(const std::string& digest, std::int64_t user);

  // Whether the player's last entry fee was refused; set by a refusal, cleared by a fee paid.
  bool EntryFeeRefused(std::int64_t user);
  void SetEntryFeeRefused(std::int64_t user, bool refused, std::int64_t now);

  // The digest of the games-service proof the account registered; empty when none.
  std::string GamesServiceProof(std::int64_t user);
  void SetGamesServiceProof(std::int64_t user, const std::string& digest);
  std::vector<std::string> PlayerKeyDigests(std::int64_t user);

  // Lap fingerprints (domain/lap_fingerprint.h): AddLapPrint files one line under each of
  // `keys`; LapPrints returns the player and line of every one filed under any of `keys`.
  void AddLapPrint(std::int64_t track, const std::vector<std::string>& keys, std::int64_t user, const std::string& line);
  std::vector<std::pair<std::int64_t, std::string>> LapPrints(std::int64_t track, const std::vector<std::string>& keys);

  // The coins the newest ledger booking of `type` with exactly `data` moved; nothing when none.
  std::optional<std::int64_t> BookedValue(std::int64_t user, const std::string& type, const std::string& data);

  // Push subscriptions.
  std::optional<std::int64_t> SubscriptionOwner(std::int64_t id);
  std::int64_t AddSubscription(std::int64_t user, const std::string& osid);  // existing id if already there
  std::vector<Subscription> Subscriptions(std::int64_t user);
  bool DeleteSubscription(std::int64_t id);

  // House promotions.
  std::int64_t InsertPromo(const Promo& p);
  std::optional<Promo> NextPromo(std::int64_t user, std::int64_t now);
  std::optional<Promo> PromoById(std::int64_t id);
  bool EndPromo(std::int64_t id, std::int64_t now);
  void RecordPromoView(std::int64_t promo, std::int64_t user, std::int64_t views, std::int64_t clicks);

 private:
  Rows Q(std::string_view sql, const std::vector<Value>& params = {}) { return tx_.Query(sql, params); }
  std::int64_t Count(std::string_view sql, const std::vector<Value>& params);
  std::int64_t Rank(const BestTime& t, std::optional<std::int64_t> country);
  std::optional<std::int64_t> Record(std::int64_t track, std::optional<std::int64_t> country);
  std::optional<BestTime> TopTime(std::int64_t track, std::optional<std::int64_t> country);
  std::vector<TimeRow> LeaderboardScan(std::int64_t track, std::optional<std::int64_t> country, std::int64_t offset,
                                       std::int64_t limit);
  // The users rows (id, nickname, points) of a page's players.
  std::unordered_map<std::int64_t, Row> PlayersOf(const std::vector<RankEntry>& page);
  // Writes the player's counts to the change log, for every index to learn.
  void LogPlayerBoards(std::int64_t user);
  // Takes a logged change (its RETURNING row) into this transaction's own rows.
  void NoteBoardChange(const Row& logged);
  std::int64_t BoardRank(std::int64_t board, std::int64_t user, std::int64_t country_of_user, std::int64_t count,
                         std::int64_t at, std::optional<std::int64_t> country);

  SqlTransaction& tx_;
  Dialect dialect_;
  RankSync& ranks_;
  bool ranks_synced_ = false;
  std::vector<RankIndex::Row> own_times_;
  std::vector<RankIndex::Row>& written_times_;  // by this transaction, not yet in the index
};

class Store {
 public:
  explicit Store(std::unique_ptr<SqlDatabase> db);
  ~Store();
  static std::unique_ptr<Store> Open(const std::string& url, int connections);

  // fn may run more than once when the database asks for a retry; it must not
  // keep effects from an earlier attempt. On SQLite a write runs in a savepoint
  // of a batch that commits with one fsync, on whichever request's thread leads
  // that batch (group_commit.h); Write returns once that batch is on disk. So fn
  // must not start another Write, and should do its slow work (parsing, checks)
  // before.
  void Read(const std::function<void(StoreTx&)>& fn);
  void Write(const std::function<void(StoreTx&)>& fn);
  int Migrate();
  bool Healthy();
  Dialect dialect() const { return db_->dialect(); }
  SqlDatabase& database() { return *db_; }
  // Builds the rank index now rather than in the first request that ranks.
  void LoadRanks();
  // PostgreSQL: how long ago a read's view of other processes' times may have
  // been taken (rank_sync.h); zero makes every read catch up itself.
  static constexpr std::chrono::milliseconds kRankStaleness{50};
  void SetRankStaleness(std::chrono::milliseconds bound);
  const RankIndex& ranks() const { return ranks_.index(); }

 private:
  std::unique_ptr<SqlDatabase> db_;
  RankSync ranks_;
  std::vector<RankIndex::Row> batch_times_;  // the leading writer's: the times its open batch wrote
  std::unique_ptr<GroupCommit> writer_;      // SQLite only
  std::unique_ptr<RankFollower> follower_;   // PostgreSQL only, with a staleness bound
};

}  // namespace Redirar::Server::Store
