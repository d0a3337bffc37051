/*
 * Turns the game's typed reads and writes into prepared SQL and runs them in transactions.
 * Store::Read and Store::Write wrap a database transaction in a StoreTx for the caller's function,
 * and rows come back as structs filled by column position. Rank questions go to a shared in-memory
 * index, which SyncRanks must bring up to date before the transaction writes a time. Times written
 * but not yet committed stay in written_times_ and either correct the index's answer or send the
 * query to the table. SQLite writes share batches; PostgreSQL writes commit separately and then
 * teach the index their times.
 */
#include "store/store.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "store/migrations.h"

namespace Redirar::Server::Store {
namespace {

// The order is a contract with UserOf, which reads these 25 columns as 0 to 24. Keep ", " as the
// separator and put no comma inside an item: Prefixed splits on it and UserWithBest counts the
// commas.
constexpr std::string_view kUserColumns =
    "id, gid, device_id, nickname, country, profile, coins, points, max_points, races, wins, wins_in_row, "
    "max_wins_in_row, trophy_total, trophy_at, points_at, show_adverts, skins, registered, fuel, fuel_init, "
    "free_fuel_at, free_coins_at, bonus_day, bonus_streak";

User UserOf(const Row& r) {
  User u;
  u.id = r.Int(0);
  u.gid = r.Text(1);
  u.device_id = r.Text(2);
  u.nickname = r.Text(3);
  u.country = r.Int(4);
  u.profile = r.Text(5);
  u.coins = r.Int(6);
  u.points = r.Int(7);
  u.max_points = r.Int(8);
  u.races = r.Int(9);
  u.wins = r.Int(10);
  u.wins_in_row = r.Int(11);
  u.max_wins_in_row = r.Int(12);
  u.trophy_total = r.Int(13);
  u.trophy_at = r.Int(14);
  u.points_at = r.Int(15);
  // Flags are kept as integers in the table; anything but 0 reads as true.
  u.show_adverts = r.Int(16) != 0;
  u.skins = r.Text(17);
  u.registered = r.Int(18);
  u.fuel = r.Int(19);
  u.fuel_init = r.Int(20) != 0;
  u.free_fuel_at = r.Int(21);
  u.free_coins_at = r.Int(22);
  u.bonus_day = r.Int(23);
  u.bonus_streak = r.Int(24);
  return u;
}

// Nicknames are unique without regard to ASCII letter case.
std::string NicknameKey(const std::string& nickname) {
  std::string key = nickname;
  // std::tolower is undefined for negative values other than EOF, and bytes of non-ASCII UTF-8
  // letters can be negative as plain char, hence the cast to unsigned char first.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Stores a missing identifier as NULL. Under a unique constraint several NULLs can stand side by
// side in both databases, where two empty strings would collide.
Value TextOrNull(const std::string& s) { return s.empty() ? Value{} : Value{s}; }

// Seven columns in the order TimeOf reads them. Statements that also want the ghost append it as
// the eighth.
constexpr std::string_view kTimeColumns = "seq, user_id, track, country, time_ms, splits, set_at";

// The time columns from column `first` on.
BestTime TimeOf(const Row& r, bool with_ghost, std::size_t first = 0) {
  BestTime t;
  t.seq = r.Int(first);
  t.user = r.Int(first + 1);
  t.track = r.Int(first + 2);
  t.country = r.Int(first + 3);
  t.time_ms = r.Int(first + 4);
  t.splits = r.Text(first + 5);
  t.set_at = r.Int(first + 6);
  // Pass with_ghost only if the statement selected ghost directly after the seven time columns;
  // otherwise this reads a wrong or absent column.
  if (with_ghost) t.ghost = r.Text(first + 7);
  return t;
}

// "a, b" as "t.a, t.b", for a statement that joins tables with columns of the same name.
std::string Prefixed(std::string_view columns, std::string_view table) {
  std::string out;
  for (std::size_t at = 0; at < columns.size();) {
    // For "id, gid" and table "u", the first separator is at 2, giving "u.id"; at then becomes 4.
    // No further separator is found, so min turns npos into the size, 7, and "u.gid" follows. at
    // becomes 9 and the loop ends.
    std::size_t end = std::min(columns.find(", ", at), columns.size());
    out += (out.empty() ? "" : ", ") + std::string(table) + "." + std::string(columns.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

std::optional<User> FirstUser(const Rows& rows) {
  if (rows.empty()) return std::nullopt;
  return UserOf(rows.front());
}

// Reads ten columns by position, so NextPromo and PromoById must select them in the same order.
Promo PromoOf(const Row& r) {
  Promo p;
  p.id = r.Int(0);
  p.title = r.Text(1);
  p.body = r.Text(2);
  p.target = r.Text(3);
  p.duration_ms = r.Int(4);
  p.after_ms = r.Int(5);
  p.image_hex = r.Text(6);
  p.image_type = r.Text(7);
  p.starts_at = r.Int(8);
  p.ends_at = r.Int(9);
  return p;
}

}  // namespace

// Gives the first column of the first row, or 0 when there is no row. That makes it usable for
// looking up a single id as well as for counting.
std::int64_t StoreTx::Count(std::string_view sql, const std::vector<Value>& params) {
  Rows r = Q(sql, params);
  return r.empty() ? 0 : r.front().Int(0);
}

// With lock set, PostgreSQL keeps the row locked until the transaction ends, so a value read here
// can be checked and then written without another writer changing it in between.
std::optional<User> StoreTx::UserById(std::int64_t id, bool lock) {
  // SQLite needs no row lock: its write transactions already hold the whole file.
  if (lock && dialect_ == Dialect::PostgreSQL) {
    static const std::string sql = "SELECT " + std::string(kUserColumns) + " FROM users WHERE id = $1 FOR UPDATE";
    return FirstUser(Q(sql, {id}));
  }
  static const std::string sql = "SELECT " + std::string(kUserColumns) + " FROM users WHERE id = $1";
  return FirstUser(Q(sql, {id}));
}

std::optional<User> StoreTx::UserByGid(const std::string& gid) {
  static const std::string sql = "SELECT " + std::string(kUserColumns) + " FROM users WHERE gid = $1";
  return FirstUser(Q(sql, {gid}));
}

std::optional<User> StoreTx::UserByDevice(const std::string& device_id) {
  static const std::string sql = "SELECT " + std::string(kUserColumns) + " FROM users WHERE device_id = $1";
  return FirstUser(Q(sql, {device_id}));
}

std::int64_t StoreTx::InsertUser(const NewUser& u) {
  // The folded nickname is stored beside the one shown, so "Ann" and "ANN" both carry the key
  // "ann" and can be recognised as the same name.
  Rows r = Q("INSERT INTO users (gid, device_id, nickname, nickname_key, country, profile, coins, fuel, registered) "
             "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id",
             {TextOrNull(u.gid), TextOrNull(u.device_id), u.nickname, NicknameKey(u.nickname), u.country, u.profile,
              u.coins, u.fuel, u.registered});
  std::int64_t id = r.at(0).Int(0);
  // A new player is on the multiplayer board from the start, with no points.
  LogPlayerBoards(id);
  return id;
}

void StoreTx::SetGid(std::int64_t user, const std::string& gid) {
  Q("UPDATE users SET gid = $2 WHERE id = $1", {user, gid});
}

void StoreTx::SetProfile(std::int64_t user, const std::string& profile) {
  Q("UPDATE users SET profile = $2 WHERE id = $1", {user, profile});
}

void StoreTx::SetSkins(std::int64_t user, const std::string& skins) {
  Q("UPDATE users SET skins = $2 WHERE id = $1", {user, skins});
}

// The balance test and the subtraction are one statement, so two concurrent spends cannot both use
// the same coins. With 30 coins, spending 50 returns false and leaves 30, while spending 30
// returns true and leaves 0. An unknown user also gives false.
bool StoreTx::SpendCoins(std::int64_t user, std::int64_t amount) {
  return !Q("UPDATE users SET coins = coins - $2 WHERE id = $1 AND coins >= $2 RETURNING coins", {user, amount})
              .empty();
}

// Changes the balance alone. The ledger row is written by AddLedger, so a caller that wants both
// to hold together makes both calls in one transaction.
void StoreTx::AddCoins(std::int64_t user, std::int64_t amount) {
  Q("UPDATE users SET coins = coins + $2 WHERE id = $1", {user, amount});
}

// Records a movement without touching the balance, and returns the id of the new row.
std::int64_t StoreTx::AddLedger(std::int64_t user, std::int64_t value, const std::string& type,
                                const std::string& data, std::int64_t now) {
  return Q("INSERT INTO ledger (user_id, value, type, data, created_at) VALUES ($1, $2, $3, $4, $5) RETURNING id",
           {user, value, type, data, now})
      .at(0)
      .Int(0);
}

std::vector<LedgerRow> StoreTx::Ledger(std::int64_t user) {
  std::vector<LedgerRow> out;
  for (const Row& r : Q("SELECT id, value, type, data, created_at FROM ledger WHERE user_id = $1 ORDER BY id", {user}))
    out.push_back({r.Int(0), r.Int(1), r.Text(2), r.Text(3), r.Int(4)});
  return out;
}

void StoreTx::SetFreeCoinsAt(std::int64_t user, std::int64_t at) {
  Q("UPDATE users SET free_coins_at = $2 WHERE id = $1", {user, at});
}

void StoreTx::SetShowAdverts(std::int64_t user, bool show) {
  Q("UPDATE users SET show_adverts = $2 WHERE id = $1", {user, std::int64_t{show ? 1 : 0}});
}

// Takes today as a day number and returns the new streak, which runs from 1 to 5. The CASE sees
// the old bonus_day although the same statement sets it. With a streak of 4 from day 9, day 10
// gives 4 % 5 + 1 = 5 and day 11 gives 5 % 5 + 1 = 1. A missed day also restarts at 1.
std::optional<std::int64_t> StoreTx::TakeDailyBonus(std::int64_t user, std::int64_t today) {
  // One conditional statement: of two intros that race, the second finds the
  // day already taken (PostgreSQL re-checks the condition on the updated row).
  Rows r = Q("UPDATE users SET bonus_streak = CASE WHEN bonus_day = $2 - 1 THEN bonus_streak % 5 + 1 ELSE 1 END, "
             "bonus_day = $2 WHERE id = $1 AND bonus_day < $2 RETURNING bonus_streak",
             {user, today});
  // No row was updated: the stored day is today or later, or the user does not exist.
  if (r.empty()) return std::nullopt;
  return r.front().Int(0);
}

// Returns false when the insert met a row already booked and so wrote nothing. Callers must credit
// coins only on true, or a purchase reported twice would pay twice; PurchaseByTransaction reads
// the earlier booking.
bool StoreTx::InsertPurchase(const BookedPurchase& p) {
  return !Q("INSERT INTO purchases (store_transaction, user_id, product, coins, ledger_id, created_at) "
            "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING RETURNING user_id",
            {p.transaction, p.user, p.product, p.coins, p.ledger_id, p.created_at})
              .empty();
}

std::optional<BookedPurchase> StoreTx::PurchaseByTransaction(const std::string& transaction) {
  Rows r = Q("SELECT store_transaction, user_id, product, coins, ledger_id, created_at FROM purchases "
             "WHERE store_transaction = $1",
             {transaction});
  if (r.empty()) return std::nullopt;
  const Row& row = r.front();
  return BookedPurchase{row.Text(0), row.Int(1), row.Text(2), row.Int(3), row.Int(4), row.Int(5)};
}

// Tests and subtracts in one statement, as SpendCoins does: with 3 fuel, an amount of 5 returns
// false and the 3 remain.
bool StoreTx::SpendFuel(std::int64_t user, std::int64_t amount) {
  return !Q("UPDATE users SET fuel = fuel - $2 WHERE id = $1 AND fuel >= $2 RETURNING fuel", {user, amount}).empty();
}

void StoreTx::SetFuel(std::int64_t user, std::int64_t fuel) { Q("UPDATE users SET fuel = $2 WHERE id = $1", {user, fuel}); }

void StoreTx::SetFuelInit(std::int64_t user) { Q("UPDATE users SET fuel_init = 1 WHERE id = $1", {user}); }

void StoreTx::SetFreeFuelAt(std::int64_t user, std::int64_t at) {
  Q("UPDATE users SET free_fuel_at = $2 WHERE id = $1", {user, at});
}

std::int64_t StoreTx::AddFuelLedger(std::int64_t user, std::int64_t value, std::int64_t source,
                                    const std::string& data, std::int64_t now) {
  return Q("INSERT INTO fuel_ledger (user_id, value, source, data, created_at) VALUES ($1, $2, $3, $4, $5) "
           "RETURNING id",
           {user, value, source, data, now})
      .at(0)
      .Int(0);
}

// Shares LedgerRow with the coin ledger: the source, which AddFuelLedger takes as a number, is
// read as text into the place where the coin ledger has its type.
std::vector<LedgerRow> StoreTx::FuelLedger(std::int64_t user) {
  std::vector<LedgerRow> out;
  for (const Row& r :
       Q("SELECT id, value, source, data, created_at FROM fuel_ledger WHERE user_id = $1 ORDER BY id", {user}))
    out.push_back({r.Int(0), r.Int(1), r.Text(2), r.Text(3), r.Int(4)});
  return out;
}

// An absent setting comes back as nullopt, which keeps it apart from a setting stored with an
// empty value.
std::optional<std::string> StoreTx::Setting(const std::string& name) {
  Rows r = Q("SELECT value FROM server_settings WHERE name = $1", {name});
  if (r.empty()) return std::nullopt;
  return r.front().Text(0);
}

// Inserts or overwrites in one statement, so the caller need not know whether the name exists.
void StoreTx::SetSetting(const std::string& name, const std::string& value) {
  Q("INSERT INTO server_settings (name, value) VALUES ($1, $2) "
    "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
    {name, value});
}

bool StoreTx::Owns(std::int64_t user, const std::string& kind, std::int64_t item) {
  return !Q("SELECT 1 FROM owned WHERE user_id = $1 AND kind = $2 AND item = $3", {user, kind, item}).empty();
}

// Returns true only when the item is newly added; a repeat leaves the existing row alone and
// returns false.
bool StoreTx::AddOwned(std::int64_t user, const std::string& kind, std::int64_t item) {
  return !Q("INSERT INTO owned (user_id, kind, item) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING RETURNING item",
            {user, kind, item})
              .empty();
}

std::vector<std::int64_t> StoreTx::Owned(std::int64_t user, const std::string& kind) {
  std::vector<std::int64_t> ids;
  for (const Row& r : Q("SELECT item FROM owned WHERE user_id = $1 AND kind = $2 ORDER BY item", {user, kind}))
    ids.push_back(r.Int(0));
  return ids;
}

// The ghost is fetched only on request, so callers that need just the time do not carry it.
// Without it, the ghost field of the result is left unset.
std::optional<BestTime> StoreTx::Best(std::int64_t user, std::int64_t track, bool with_ghost) {
  static const std::string plain = "SELECT " + std::string(kTimeColumns) + " FROM times WHERE user_id = $1 AND track = $2";
  static const std::string ghost =
      "SELECT " + std::string(kTimeColumns) + ", ghost FROM times WHERE user_id = $1 AND track = $2";
  Rows r = Q(with_ghost ? ghost : plain, {user, track});
  if (r.empty()) return std::nullopt;
  return TimeOf(r.front(), with_ghost);
}

// Reads the player and their time on the track in one statement. The LEFT JOIN keeps a player
// without a time, so nullopt means that the user does not exist, while an empty best means no time
// yet. The lock names u alone because PostgreSQL refuses FOR UPDATE on the nullable side of an
// outer join.
std::optional<StoreTx::UserOnTrack> StoreTx::UserWithBest(std::int64_t user, std::int64_t track, bool lock) {
  static const std::string sql = "SELECT " + Prefixed(kUserColumns, "u") + ", " + Prefixed(kTimeColumns, "t") +
                                 " FROM users u LEFT JOIN times t ON t.user_id = u.id AND t.track = $2 WHERE u.id = $1";
  // As in UserById, SQLite's writer holds the whole file already.
  static const std::string locked = sql + " FOR UPDATE OF u";
  Rows r = Q(lock && dialect_ == Dialect::PostgreSQL ? locked : sql, {user, track});
  if (r.empty()) return std::nullopt;
  UserOnTrack out{UserOf(r.front()), std::nullopt};
  // Columns are one more than commas: 24 commas in kUserColumns give 25, the index of the time's
  // seq right after user columns 0 to 24.
  const auto time_first = static_cast<std::size_t>(std::count(kUserColumns.begin(), kUserColumns.end(), ',')) + 1;
  // A joined time has a seq, so NULL there means the LEFT JOIN found no time.
  if (!r.front().IsNull(time_first)) out.best = TimeOf(r.front(), false, time_first);
  return out;
}

// Returns the seq of the new row. The seq in t is not used, so a caller that goes on to ask for a
// rank must put the returned one into its BestTime first.
std::int64_t StoreTx::ReplaceBest(const BestTime& t) {
  // The index may only learn committed rows: catch it up before this
  // transaction's own time exists.
  SyncRanks();
  // A new row, not an update: its fresh seq records when this time was set,
  // which orders it behind everyone who already holds the same time.
  Q("DELETE FROM times WHERE user_id = $1 AND track = $2", {t.user, t.track});
  Rows r = Q("INSERT INTO times (user_id, track, country, time_ms, splits, ghost, set_at) "
             "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING seq",
             {t.user, t.track, t.country, t.time_ms, t.splits, t.ghost, t.set_at});
  std::int64_t seq = r.at(0).Int(0);
  // Keeps at most one entry per player and track. Rank applies a correction for each entry, so a
  // leftover from an earlier replacement would be counted twice.
  std::erase_if(written_times_, [&](const RankIndex::Row& w) { return w.track == t.track && w.entry.user == t.user; });
  written_times_.push_back({t.track, RankEntry{t.time_ms, seq, t.user, t.country}});
  return seq;
}

std::vector<BestTime> StoreTx::BestsOfUser(std::int64_t user) {
  static const std::string sql =
      "SELECT " + std::string(kTimeColumns) + " FROM times WHERE user_id = $1 ORDER BY track";
  std::vector<BestTime> out;
  for (const Row& r : Q(sql, {user})) out.push_back(TimeOf(r, false));
  return out;
}

// Runs at most one catch-up per StoreTx. A second one after ReplaceBest could read this
// transaction's own uncommitted row into the index that other requests share, where a rollback
// would not remove it.
void StoreTx::SyncRanks() {
  if (ranks_synced_) return;
  ranks_.CatchUp(tx_);
  ranks_synced_ = true;
}

// Counts the times ahead of t and adds 1. Lower time_ms wins, and equal times go to the lower seq.
// Suppose the index counts 3 ahead, and this transaction gave a player held at 61000 a time of
// 59500. For t at 60000 the old time takes nothing away and the new one adds 1, so the rank is 5.
std::int64_t StoreTx::Rank(const BestTime& t, std::optional<std::int64_t> country) {
  SyncRanks();
  const RankIndex& index = ranks_.index();
  // Leaves out the player being ranked, so another time of their own never pushes them down.
  auto counts = [&](const RankEntry& e) {
    return (!country || e.country == *country) && e.user != t.user &&
           (e.time_ms < t.time_ms || (e.time_ms == t.time_ms && e.seq < t.seq));
  };
  std::int64_t ahead = index.CountBefore(t.track, t.time_ms, t.seq, country);
  // The index holds what was committed when it caught up. A player it holds
  // an older time for (this player, or one whose time this transaction wrote)
  // counts with the time they hold now instead.
  auto correct = [&](std::int64_t user, const RankEntry* now) {
    // Subtracts only what CountBefore can have included: the test repeats its order and country
    // filter on the held entry. The held country is checked separately from the new one, because a
    // player's times may carry different countries.
    auto held = index.Of(t.track, user);
    if (held && (!country || held->country == *country) &&
        (held->time_ms < t.time_ms || (held->time_ms == t.time_ms && held->seq < t.seq)))
      --ahead;
    if (now && counts(*now)) ++ahead;
  };
  bool self_written = false;
  for (const RankIndex::Row& w : written_times_) {
    if (w.track != t.track) continue;
    // The ranked player's own written entry goes through the same correction. Its old time is
    // taken out, and counts then refuses to add the new one.
    self_written = self_written || w.entry.user == t.user;
    correct(w.entry.user, &w.entry);
  }
  // Without a written entry, the player's held time still has to come out. Someone holding 58000
  // who asks about 60000 would otherwise stand behind themselves.
  if (!self_written) correct(t.user, nullptr);
  return 1 + ahead;
}

std::int64_t StoreTx::WorldRank(const BestTime& t) { return Rank(t, std::nullopt); }

// Uses the country recorded with the time, which need not be the one now in the player's row.
std::int64_t StoreTx::NationalRank(const BestTime& t) { return Rank(t, t.country); }

// Returns the fastest time on the track, or nullopt if there is none, by comparing this
// transaction's written times with the first index entry it has not replaced.
std::optional<std::int64_t> StoreTx::Record(std::int64_t track, std::optional<std::int64_t> country) {
  SyncRanks();
  // Deliberately ignores the country: once a player has a new time on the track, the one in the
  // index is gone even if the new one counts for another country.
  auto written = [&](std::int64_t user) {
    return std::any_of(written_times_.begin(), written_times_.end(),
                       [&](const RankIndex::Row& w) { return w.track == track && w.entry.user == user; });
  };
  std::optional<std::int64_t> best;
  // If A wrote 57500 and the index still lists A at 58000 and B at 59000, best starts at 57500,
  // A's old entry is passed over, and B's 59000 does not beat it.
  for (const RankIndex::Row& w : written_times_)
    if (w.track == track && (!country || w.entry.country == *country))
      best = std::min(best.value_or(w.entry.time_ms), w.entry.time_ms);
  // The best time the index holds that this transaction has not replaced.
  for (std::int64_t offset = 0;; offset += 8) {
    auto page = ranks_.index().Page(track, country, offset, 8);
    for (const RankEntry& e : page)
      if (!written(e.user)) return std::min(best.value_or(e.time_ms), e.time_ms);
    // A page with fewer than 8 entries is the last, so the index has nothing left that was not
    // replaced. best is still empty if nothing was written either.
    if (page.size() < 8) return best;
  }
}

std::optional<std::int64_t> StoreTx::WorldRecord(std::int64_t track) { return Record(track, std::nullopt); }

std::optional<std::int64_t> StoreTx::NationalRecord(std::int64_t track, std::int64_t country) {
  return Record(track, country);
}

std::optional<BestTime> StoreTx::TopTime(std::int64_t track, std::optional<std::int64_t> country) {
  return TimeAt(track, country, 0);
}

// The offset counts from 0, so 0 is the record holder and 9 is tenth place.
std::optional<BestTime> StoreTx::TimeAt(std::int64_t track, std::optional<std::int64_t> country,
                                        std::int64_t offset) {
  SyncRanks();
  // The index lacks this transaction's own times. Once it has written on this track, the table is
  // asked instead, where its own rows are visible.
  bool wrote = std::any_of(written_times_.begin(), written_times_.end(),
                           [&](const RankIndex::Row& w) { return w.track == track; });
  if (!wrote) {
    // The index names the holder; the row itself (with its ghost) is read by
    // its key. Only when the row has moved on since the index caught up does
    // the table decide.
    auto at = ranks_.index().Page(track, country, offset, 1);
    if (at.empty()) return std::nullopt;
    auto t = Best(at.front().user, track, true);
    // ReplaceBest gives a new seq with each new time, so an equal seq proves that the row is still
    // the one the index ranked. A changed or vanished row falls through to the table.
    if (t && t->seq == at.front().seq) return t;
  }
  static const std::string world = "SELECT " + std::string(kTimeColumns) +
                                   ", ghost FROM times WHERE track = $1 ORDER BY time_ms, seq LIMIT 1 OFFSET $2";
  static const std::string national =
      "SELECT " + std::string(kTimeColumns) +
      ", ghost FROM times WHERE track = $1 AND country = $2 ORDER BY time_ms, seq LIMIT 1 OFFSET $3";
  // The national statement has the country as $2 and the offset as $3, so the parameter lists
  // differ along with the text.
  Rows r = country ? Q(national, {track, *country, offset}) : Q(world, {track, offset});
  if (r.empty()) return std::nullopt;
  return TimeOf(r.front(), true);
}

std::optional<BestTime> StoreTx::WorldBest(std::int64_t track) { return TopTime(track, std::nullopt); }

std::optional<BestTime> StoreTx::NationalBest(std::int64_t track, std::int64_t country) {
  return TopTime(track, country);
}

// Takes order, country and time from the index and only the nicknames from the table, unless this
// transaction has written a time on the track.
std::vector<TimeRow> StoreTx::Leaderboard(std::int64_t track, std::optional<std::int64_t> country,
                                          std::int64_t offset, std::int64_t limit) {
  SyncRanks();
  for (const RankIndex::Row& w : written_times_)
    if (w.track == track) return LeaderboardScan(track, country, offset, limit);
  std::vector<RankEntry> page = ranks_.index().Page(track, country, offset, limit);
  // Nothing to look up, so no statement is sent for an empty list of ids.
  if (page.empty()) return {};
  std::unordered_map<std::int64_t, Row> players = PlayersOf(page);
  std::vector<TimeRow> out;
  out.reserve(page.size());
  for (const RankEntry& e : page) {
    auto it = players.find(e.user);
    // A player whose row was not found keeps their place with an empty nickname; dropping the row
    // would shift the places below it.
    out.push_back({it == players.end() ? "" : it->second.Text(1), e.country, e.time_ms});
  }
  return out;
}

// The database may return the players in any order, so they come back keyed by id and the caller
// walks its own page to restore the ranking.
std::unordered_map<std::int64_t, Row> StoreTx::PlayersOf(const std::vector<RankEntry>& page) {
  // The page's players in one statement, the ids as one array parameter.
  std::string ids = dialect_ == Dialect::SQLite ? "[" : "{";
  // Players 7 and 12 give "[7,12]" for SQLite, which json_each unpacks, or "{7,12}" for
  // PostgreSQL, an array literal. The ids are integers, so nothing needs quoting, and the
  // statement text stays the same for any page length.
  for (std::size_t i = 0; i < page.size(); ++i) ids += (i ? "," : "") + std::to_string(page[i].user);
  ids += dialect_ == Dialect::SQLite ? "]" : "}";
  Rows rows = dialect_ == Dialect::SQLite
                  ? Q("SELECT id, nickname, points FROM users WHERE id IN (SELECT value FROM json_each($1))", {ids})
                  : Q("SELECT id, nickname, points FROM users WHERE id = ANY($1::bigint[])", {ids});
  std::unordered_map<std::int64_t, Row> out;
  for (Row& r : rows) {
    // Read before the row is moved into the map, since a moved-from row no longer has dependable
    // columns.
    std::int64_t id = r.Int(0);
    out.emplace(id, std::move(r));
  }
  return out;
}

// The same page read from the table, for a transaction whose own new times
// the index cannot hold yet.
std::vector<TimeRow> StoreTx::LeaderboardScan(std::int64_t track, std::optional<std::int64_t> country,
                                              std::int64_t offset, std::int64_t limit) {
  // Sorts by time_ms and then seq as the index does, so ties keep the same order whichever way a
  // page is read. The limit is bound before the offset.
  Rows rows = country
                  ? Q("SELECT u.nickname, t.country, t.time_ms FROM times t JOIN users u ON u.id = t.user_id "
                      "WHERE t.track = $1 AND t.country = $2 ORDER BY t.time_ms, t.seq LIMIT $3 OFFSET $4",
                      {track, *country, limit, offset})
                  : Q("SELECT u.nickname, t.country, t.time_ms FROM times t JOIN users u ON u.id = t.user_id "
                      "WHERE t.track = $1 ORDER BY t.time_ms, t.seq LIMIT $2 OFFSET $3",
                      {track, limit, offset});
  std::vector<TimeRow> out;
  out.reserve(rows.size());
  for (const Row& r : rows) out.push_back({r.Text(0), r.Int(1), r.Int(2)});
  return out;
}

TrophyCounts StoreTx::Trophies(std::int64_t user) {
  // Starts at zero, so a trophy type without a row reads as none earned and none pending.
  TrophyCounts counts{};
  for (const Row& r : Q("SELECT type, earned, pending FROM trophies WHERE user_id = $1", {user})) {
    auto type = r.Int(0);
    // Types outside 0 to 3 are skipped, as they would index past the four places filled here.
    if (type >= 0 && type < 4) counts[static_cast<std::size_t>(type)] = {r.Int(1), r.Int(2)};
  }
  return counts;
}

// The count goes into both columns: 5 earned and 1 pending become 7 and 3 after adding 2. In the
// update part, the table's name means the stored row and excluded the row offered.
void StoreTx::AddTrophies(std::int64_t user, int type, std::int64_t count) {
  Q("INSERT INTO trophies (user_id, type, earned, pending) VALUES ($1, $2, $3, $3) "
    "ON CONFLICT (user_id, type) DO UPDATE SET earned = trophies.earned + excluded.earned, "
    "pending = trophies.pending + excluded.pending",
    {user, static_cast<std::int64_t>(type), count});
}

// Clears the pending counts only; the earned totals stay.
void StoreTx::SeenTrophies(std::int64_t user) { Q("UPDATE trophies SET pending = 0 WHERE user_id = $1", {user}); }

// A new key replaces the earlier one of the same holder and leaves the keys of the user's other
// holders valid, which is why PlayerKeyDigests returns a list.
void StoreTx::AddPlayerKey(std::int64_t user, const std::string& digest, std::int64_t now, const std::string& holder) {
  Q("DELETE FROM player_keys WHERE user_id = $1 AND holder = $2", {user, holder});
  Q("INSERT INTO player_keys (user_id, digest, created_at, holder) VALUES ($1, $2, $3, $4)", {user, digest, now, holder});
}

void StoreTx::IssueAdvertToken(const std::string& digest, std::int64_t user, std::int64_t promo, std::int64_t now_ms) {
  Q("INSERT INTO advert_tokens (digest, user_id, promo, issued_ms) VALUES ($1, $2, $3, $4)", {digest, user, promo, now_ms});
}

// Marks the token used and reads it in one statement, so of two uses only one gets a row. The pair
// is the issue time first, then the promo. An unknown token, one already used and one issued to
// another user all give nullopt.
std::optional<std::pair<std::int64_t, std::int64_t>> StoreTx::UseAdvertToken(const std::string& digest,
                                                                           std::int64_t user) {
  Rows r = Q("UPDATE advert_tokens SET used = 1 WHERE digest = $1 AND user_id = $2 AND used = 0 RETURNING issued_ms, promo",
             {digest, user});
  if (r.empty()) return std::nullopt;
  return std::pair{r.front().Int(0), r.front().Int(1)};
}

bool StoreTx::EntryFeeRefused(std::int64_t user) {
  return !Q("SELECT 1 FROM refused_entry_fees WHERE user_id = $1", {user}).empty();
}

// Deleting first means that a repeated refusal renews refused_at rather than adding a second row,
// and that false simply clears the mark.
void StoreTx::SetEntryFeeRefused(std::int64_t user, bool refused, std::int64_t now) {
  Q("DELETE FROM refused_entry_fees WHERE user_id = $1", {user});
  if (refused) Q("INSERT INTO refused_entry_fees (user_id, refused_at) VALUES ($1, $2)", {user, now});
}

// An empty string stands for no stored proof.
std::string StoreTx::GamesServiceProof(std::int64_t user) {
  Rows r = Q("SELECT digest FROM games_service_proofs WHERE user_id = $1", {user});
  return r.empty() ? std::string() : r.front().Text(0);
}

void StoreTx::SetGamesServiceProof(std::int64_t user, const std::string& digest) {
  Q("DELETE FROM games_service_proofs WHERE user_id = $1", {user});
  Q("INSERT INTO games_service_proofs (user_id, digest) VALUES ($1, $2)", {user, digest});
}

std::vector<std::string> StoreTx::PlayerKeyDigests(std::int64_t user) {
  std::vector<std::string> out;
  for (const Row& r : Q("SELECT digest FROM player_keys WHERE user_id = $1", {user})) out.push_back(r.Text(0));
  return out;
}

// Stores the same line once under each key, so that LapPrints can find it through any one of them.
void StoreTx::AddLapPrint(std::int64_t track, const std::vector<std::string>& keys, std::int64_t user,
                          const std::string& line) {
  for (const std::string& key : keys)
    Q("INSERT INTO lap_prints (track, print_key, user_id, line) VALUES ($1, $2, $3, $4)", {track, key, user, line});
}

// A line is returned once per matching key: stored under three keys and asked for by two of them,
// it appears twice. Callers that count matches have to allow for that.
std::vector<std::pair<std::int64_t, std::string>> StoreTx::LapPrints(std::int64_t track,
                                                                     const std::vector<std::string>& keys) {
  std::vector<std::pair<std::int64_t, std::string>> out;
  // One indexed look-up per key: a handful of keys, each with a handful of rows.
  for (const std::string& key : keys)
    for (const Row& r : Q("SELECT user_id, line FROM lap_prints WHERE track = $1 AND print_key = $2", {track, key}))
      out.emplace_back(r.Int(0), r.Text(1));
  return out;
}

// The highest id wins, so several bookings with the same type and data yield the latest. nullopt
// means none exists, which differs from a booked value of 0.
std::optional<std::int64_t> StoreTx::BookedValue(std::int64_t user, const std::string& type, const std::string& data) {
  Rows r = Q("SELECT value FROM ledger WHERE user_id = $1 AND type = $2 AND data = $3 ORDER BY id DESC LIMIT 1",
             {user, type, data});
  if (r.empty()) return std::nullopt;
  return r.front().Int(0);
}

std::optional<std::int64_t> StoreTx::SubscriptionOwner(std::int64_t id) {
  Rows r = Q("SELECT user_id FROM onesignal WHERE id = $1", {id});
  if (r.empty()) return std::nullopt;
  return r.front().Int(0);
}

std::int64_t StoreTx::AddSubscription(std::int64_t user, const std::string& osid) {
  Rows r = Q("INSERT INTO onesignal (user_id, osid) VALUES ($1, $2) ON CONFLICT DO NOTHING RETURNING id",
             {user, osid});
  if (!r.empty()) return r.front().Int(0);
  // The insert met an existing row and returned nothing, so the id is looked up. A repeated
  // registration gets its first id back; if no row has exactly this user and osid, the result is
  // 0.
  return Count("SELECT id FROM onesignal WHERE user_id = $1 AND osid = $2", {user, osid});
}

std::vector<Subscription> StoreTx::Subscriptions(std::int64_t user) {
  std::vector<Subscription> out;
  for (const Row& r : Q("SELECT id, osid FROM onesignal WHERE user_id = $1 ORDER BY id", {user}))
    out.push_back({r.Int(0), r.Text(1)});
  return out;
}

bool StoreTx::DeleteSubscription(std::int64_t id) {
  return !Q("DELETE FROM onesignal WHERE id = $1 RETURNING id", {id}).empty();
}

std::int64_t StoreTx::InsertPromo(const Promo& p) {
  Rows r = Q("INSERT INTO promos (title, body, target, duration_ms, after_ms, image_hex, image_type, starts_at, "
             "ends_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id",
             {p.title, p.body, p.target, p.duration_ms, p.after_ms, p.image_hex, p.image_type, p.starts_at,
              p.ends_at});
  return r.at(0).Int(0);
}

// A promotion runs from starts_at up to but not including ends_at: at 100, one set for 50 to 100
// is over and one for 100 to 200 is running. With 2, 0 and 0 views on ids 1, 2 and 3, id 2 is
// chosen. The image column is filled by a constant to keep PromoOf's positions; PromoById reads
// the stored image.
std::optional<Promo> StoreTx::NextPromo(std::int64_t user, std::int64_t now) {
  // The running promotion this player has seen least, oldest first.
  Rows r = Q("SELECT p.id, p.title, p.body, p.target, p.duration_ms, p.after_ms, '', p.image_type, p.starts_at, "
             "p.ends_at FROM promos p LEFT JOIN promo_views v ON v.promo_id = p.id AND v.user_id = $1 "
             "WHERE p.starts_at <= $2 AND p.ends_at > $2 ORDER BY COALESCE(v.views, 0), p.id LIMIT 1",
             {user, now});
  if (r.empty()) return std::nullopt;
  return PromoOf(r.front());
}

std::optional<Promo> StoreTx::PromoById(std::int64_t id) {
  Rows r = Q("SELECT id, title, body, target, duration_ms, after_ms, image_hex, image_type, starts_at, ends_at "
             "FROM promos WHERE id = $1",
             {id});
  if (r.empty()) return std::nullopt;
  return PromoOf(r.front());
}

// Ending it at now stops it at once, because NextPromo wants ends_at above now. The condition lets
// this bring an end forward but never put it off; false means already over or unknown.
bool StoreTx::EndPromo(std::int64_t id, std::int64_t now) {
  return !Q("UPDATE promos SET ends_at = $2 WHERE id = $1 AND ends_at > $2 RETURNING id", {id, now}).empty();
}

// views and clicks are amounts to add, not totals: 3 views and 1 click followed by 1 and 0 make 4
// and 1.
void StoreTx::RecordPromoView(std::int64_t promo, std::int64_t user, std::int64_t views, std::int64_t clicks) {
  Q("INSERT INTO promo_views (promo_id, user_id, views, clicks) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (promo_id, user_id) DO UPDATE SET views = promo_views.views + excluded.views, "
    "clicks = promo_views.clicks + excluded.clicks",
    {promo, user, views, clicks});
}

std::unique_ptr<Store> Store::Open(const std::string& url, int connections) {
  return std::make_unique<Store>(OpenDatabase(url, connections));
}

// The StoreTx lives only as long as the callback, so fn must copy out what it needs and keep no
// reference to it.
void Store::Read(const std::function<void(StoreTx&)>& fn) {
  db_->Transact(false, [&](SqlTransaction& tx) {
    StoreTx s(tx, db_->dialect(), ranks_);
    fn(s);
  });
}

// ranks_ is built from db_, and members are initialised in declaration order, so db_ has to be
// declared before ranks_.
Store::Store(std::unique_ptr<SqlDatabase> db) : db_(std::move(db)), ranks_(db_->dialect()) {
  // SQLite lets one writer at a time hold the file, so writers gain nothing by
  // running side by side and everything by sharing a commit. PostgreSQL's
  // writers do run side by side, and its own log writer already shares flushes.
  if (db_->dialect() == Dialect::SQLite) {
    writer_ = std::make_unique<GroupCommit>(*db_, [this](SqlTransaction& tx) {
      // The list belongs to one batch. Committed times of the last batch are picked up from the
      // table by the catch-up below, and times that were rolled back must not linger here.
      batch_times_.clear();
      // Before any request of the batch writes: the index learns committed rows only.
      ranks_.CatchUp(tx);
    });
  } else {
    SetRankStaleness(kRankStaleness);
  }
}

// Has no effect on SQLite. On PostgreSQL the old follower is stopped before the bound changes. A
// bound of 200 ms starts one with a 100 ms interval; a bound of 0 starts none and leaves reads to
// catch up for themselves.
void Store::SetRankStaleness(std::chrono::milliseconds bound) {
  if (db_->dialect() != Dialect::PostgreSQL) return;
  follower_.reset();
  ranks_.SetStaleness(bound);
  // Twice per bound, so that a read almost never finds the index past it.
  if (bound.count() > 0) follower_ = std::make_unique<RankFollower>(*db_, ranks_, bound / 2);
}

Store::~Store() = default;

// Without a group writer, fn gets a transaction of its own. With one, it joins a batch whose
// requests share batch_times_, so a later request ranks against the times of earlier ones although
// the index does not hold them yet.
void Store::Write(const std::function<void(StoreTx&)>& fn) {
  if (!writer_) {
    std::vector<RankIndex::Row> committed;
    db_->Transact(true, [&](SqlTransaction& tx) {
      StoreTx s(tx, db_->dialect(), ranks_);
      fn(s);
      // Copied out inside the callback because s ends with it. If fn or the commit throws, Learn
      // below is not reached and the index sees none of these times.
      committed = s.written_times();
    });
    // This process's next reads see its own times without waiting for a catch-up.
    ranks_.Learn(committed);
    return;
  }
  writer_->Run([&](SqlTransaction& tx) {
    // A request rolled back to its savepoint takes its times out of the batch's list too.
    std::vector<RankIndex::Row> before = batch_times_;
    try {
      StoreTx s(tx, db_->dialect(), ranks_, batch_times_);
      fn(s);
    } catch (...) {
      // Restores the whole copy instead of cutting the list to its old length, because ReplaceBest
      // may also have erased entries of earlier requests. The exception goes on to the group
      // writer.
      batch_times_ = std::move(before);
      throw;
    }
  });
}

// Called before requests arrive, this makes the first full load happen here and not inside a
// player's request. On a loaded index it is an ordinary catch-up.
void Store::LoadRanks() {
  Read([](StoreTx& tx) { tx.SyncRanks(); });
}

int Store::Migrate() { return Redirar::Server::Store::Migrate(*db_); }

// Healthy means that a transaction could begin, answer a query and commit. A standard exception on
// the way, such as a StoreError, becomes false and does not reach the caller.
bool Store::Healthy() {
  try {
    bool ok = false;
    db_->Transact(false, [&](SqlTransaction& tx) { ok = tx.Query("SELECT 1").size() == 1; });
    return ok;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace Redirar::Server::Store
