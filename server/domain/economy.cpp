// Fuel, free coins, the daily bonus, coin packs and operator grants. Every
// change of coins or fuel runs in one transaction with the player's row locked
// and writes its ledger row beside it, so replaying a player's ledgers gives
// the balance and the tank.
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <ctime>

#include "domain/game.h"
#include "domain/player_keys.h"
#include "rules/coin_packs.h"

namespace Redirar::Server::Domain {
namespace {

using Store::StoreTx;
using Store::User;

// Writes Unix seconds as UTC text, so 0 gives 1970-01-01T00:00:00Z. gmtime_r fills the caller's
// own struct, which keeps concurrent requests from sharing a buffer.
std::string TimeText(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  return fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", utc);
}

// The ids are read from the fuel rules at run time, so they cannot be switch labels. An id that
// matches none of them is reported as operator.
const char* SourceName(const FuelSources& s, std::int64_t id) {
  if (id == s.newPlayer) return "newPlayer";
  if (id == s.rewardedVideo) return "rewardedVideo";
  if (id == s.timer) return "timer";
  if (id == s.multiplayerStartup) return "multiplayerStartup";
  if (id == s.multiplayerWin) return "multiplayerWin";
  if (id == s.raceStartup) return "raceStartup";
  if (id == s.raceDuration) return "raceDuration";
  return "operator";
}

}  // namespace

// Seconds until the free canister is ready: due at 1000 with the clock at 940 gives 60, and a time
// already past gives 0 rather than a negative number.
std::int64_t Game::FreeFuelAfter(const User& u) const {
  return std::clamp<std::int64_t>(u.free_fuel_at - Now(), 0, 65535);
}

Json Game::FuelReply(StoreTx& tx, std::int64_t user, std::int64_t ledger_id, std::int64_t source,
                     std::int64_t amount) {
  // The player is read again inside the same transaction, so the reply shows the tank and the
  // canister time as just written. The result is dereferenced unchecked: callers must have found
  // the player first.
  User u = *tx.UserById(user);
  return Json{{"fuel", Json{{"id", ledger_id},
                            {"user", PublicUserJson(tx, u)},
                            {"source", Json{{"id", source}, {"name", SourceName(catalogue_.fuel().sources, source)}}},
                            {"amount", amount},
                            {"inserted", TimeText(Now())}}},
              {"free_fuel_after", FreeFuelAfter(u)}};
}

// Works out the one amount the source allows, then applies it in a transaction: a negative amount
// spends fuel, any other fills the tank up to its capacity. Answers 201 with the ledger entry, or
// throws a Refusal.
Reply Game::Fuel(const FuelChange& change, const std::optional<std::string>& token) {
  const FuelRules& rules = catalogue_.fuel();
  const FuelSources& src = rules.sources;
  // The game may only name its own four sources, each with its fixed amount;
  // the others are the server's to apply.
  std::int64_t expected = 0;
  if (change.source == src.raceStartup) expected = -rules.entryFee;
  else if (change.source == src.raceDuration) expected = -1;
  else if (change.source == src.rewardedVideo) expected = rules.rewardedAmount;
  else if (change.source == src.timer) expected = rules.freeAmount;
  else throw Refusal(422, fmt::format("fuel source {} is not one the game may send", change.source));
  // The client's amount is only compared with the server's figure, so a modified amount is turned
  // away before the store is touched.
  if (change.amount != expected)
    throw Refusal(422, fmt::format("fuel source {} changes the tank by {}", change.source, expected));
  Json body;
  bool refused = false;
  store_.Write([&](StoreTx& tx) {
    // Set back on each run of the body, so that a repeated run does not inherit the outcome of the
    // one before.
    refused = false;
    User u = RequireUser(tx, change.user, true);
    std::int64_t now = Now();
    std::int64_t applied = change.amount;
    const bool entry = change.source == src.raceStartup;
    if (applied < 0) {
      // A race whose entry fee is refused is kept on record, so its time is not paid.
      if (!tx.SpendFuel(u.id, -applied)) {
        if (entry) tx.SetEntryFeeRefused(u.id, true, now);
        refused = true;
        return;
      }
      // A paid entry clears the mark a refused one left; otherwise the next race would still count
      // as unpaid.
      if (entry) tx.SetEntryFeeRefused(u.id, false, now);
    } else {
      // Checked before the token is redeemed and before the timer is restarted, so a full tank
      // costs the player neither.
      if (u.fuel >= rules.capacity) throw Refusal(422, "the tank is full");
      if (change.source == src.rewardedVideo) RedeemAdvertToken(tx, u.id, token);
      if (change.source == src.timer) {
        if (u.free_fuel_at > now) throw Refusal(422, fmt::format("the free canister is ready in {} s", u.free_fuel_at - now));
        tx.SetFreeFuelAt(u.id, now + rules.freeAfter);
      }
      // Only what fits is added: with a capacity of 10 and 8 in the tank, a canister of 5 adds 2.
      // The ledger and the reply carry that 2, not the 5 asked for.
      applied = std::min<std::int64_t>(applied, rules.capacity - u.fuel);
      tx.SetFuel(u.id, u.fuel + applied);
    }
    auto id = tx.AddFuelLedger(u.id, applied, change.source, "{}", now);
    body = FuelReply(tx, u.id, id, change.source, applied);
  });
  // Thrown after Write has returned, not inside it, so that the refused entry fee marked in the
  // body is not lost with an exception.
  if (refused) throw Refusal(412, "not enough fuel");
  return {201, body};
}

// Gives a new player the first tank, once. The first call answers 201 and sets the flag; a repeat
// finds the flag, changes nothing and answers 200 with ledger id 0 and the current fuel as the
// amount.
Reply Game::InitFuel(std::int64_t user) {
  const FuelRules& rules = catalogue_.fuel();
  int status = 200;
  Json body;
  store_.Write([&](StoreTx& tx) {
    User u = RequireUser(tx, user, true);
    if (u.fuel_init) {
      status = 200;
      body = FuelReply(tx, u.id, 0, rules.sources.newPlayer, u.fuel);
      return;
    }
    status = 201;
    tx.SetFuelInit(u.id);
    // The first grant never takes fuel away from a tank that holds more.
    std::int64_t fuel = std::max<std::int64_t>(u.fuel, rules.initial);
    // The ledger gets the difference, not the new level: with 10 as the initial fuel, a tank of 3
    // books 7 and a tank of 12 books 0.
    tx.SetFuel(u.id, fuel);
    auto id = tx.AddFuelLedger(u.id, fuel - u.fuel, rules.sources.newPlayer, R"({"reason":"first fuel"})", Now());
    body = FuelReply(tx, u.id, id, rules.sources.newPlayer, fuel);
  });
  return {status, body};
}

// Starts an advert view: the plain token goes back to the game, and the time stored with its
// digest is what RedeemAdvertToken later measures the view from. An unknown player or promotion
// gets no token.
Reply Game::AdvertToken(std::int64_t promo, std::int64_t user) {
  // A key's randomness and digest: the store keeps only the digest of what the game holds.
  const std::string token = NewPlayerKey();
  store_.Write([&](StoreTx& tx) {
    RequireUser(tx, user, true);
    if (!tx.PromoById(promo)) throw Refusal(422, "unknown promotion " + std::to_string(promo));
    tx.IssueAdvertToken(PlayerKeyDigest(token), user, promo, NowMs());
  });
  return {201, Json{{"token", token}}};
}

// Returns quietly when the reward may be paid and throws a Refusal otherwise. It runs inside the
// caller's transaction, so using up the token and paying the reward belong to the same change.
void Game::RedeemAdvertToken(StoreTx& tx, std::int64_t user, const std::optional<std::string>& token) {
  if (!token) {
    if (rules_.accept_unverified_advert_rewards) return;
    throw Refusal(422, "a rewarded advert pays only with the view token the server issued for it");
  }
  // The lookup takes the player as well as the digest. It yields the issue time in milliseconds
  // first and the promotion's id second.
  const auto issued = tx.UseAdvertToken(PlayerKeyDigest(*token), user);
  if (!issued) throw Refusal(422, "the advert's view token is unknown or was used before");
  const auto promo = tx.PromoById(issued->second);
  // A promotion that can no longer be found counts as 0 ms long, so its token has no waiting time.
  const std::int64_t length = promo ? promo->duration_ms : 0;
  // For an advert of 15000 ms, a token redeemed after 9000 ms is refused and one redeemed after
  // exactly 15000 ms passes.
  if (NowMs() - issued->first < length)
    throw Refusal(422, fmt::format("the advert was redeemed {} ms after it began, before its {} ms had played",
                                   NowMs() - issued->first, length));
}

// Pays the free coins when the waiting time is over and the advert token holds, then starts the
// next wait from now.
Reply Game::FreeCoins(std::int64_t user, const std::optional<std::string>& token) {
  std::int64_t balance = 0;
  store_.Write([&](StoreTx& tx) {
    User u = RequireUser(tx, user, true);
    std::int64_t now = Now();
    // Comes before the token is redeemed, so that claiming too early does not use up the advert
    // view.
    if (u.free_coins_at > now) throw Refusal(422, fmt::format("free coins are due in {} s", u.free_coins_at - now));
    RedeemAdvertToken(tx, u.id, token);
    tx.AddCoins(u.id, rules_.free_coins_amount);
    tx.AddLedger(u.id, rules_.free_coins_amount, "freecoins", "{}", now);
    tx.SetFreeCoinsAt(u.id, now + rules_.free_coins_after);
    // u was read before AddCoins and still holds the old balance, so the amount is added here by
    // hand.
    balance = u.coins + rules_.free_coins_amount;
  });
  return {201, Json{{"free_coins_amount", rules_.free_coins_amount},
                    {"free_coins_after", rules_.free_coins_after},
                    {"coins", balance}}};
}

// Returns true only when this call paid; a caller can therefore ask repeatedly without paying
// twice for what TakeDailyBonus has already handed out.
bool Game::PayDailyBonus(std::int64_t user) {
  bool paid = false;
  store_.Write([&](StoreTx& tx) {
    paid = false;
    std::int64_t now = Now();
    // Whole days since the Unix epoch, so the day changes at midnight UTC: 1700000000 / 86400 is
    // day 19675.
    auto day = tx.TakeDailyBonus(user, now / 86400);
    if (!day) return;
    // The bonus day counts from 1 and the table from 0, so day 1 takes the first entry. The table
    // needs an entry for every day TakeDailyBonus can return.
    auto coins = rules_.daily_bonus[static_cast<std::size_t>(*day - 1)];
    tx.AddCoins(user, coins);
    tx.AddLedger(user, coins, "dailybonus", Json{{"day", *day}}.dump(), now);
    paid = true;
  });
  return paid;
}

// Checks the product, its coin value and the receipt before opening the transaction, then books
// the purchase under its store transaction id. A new purchase answers 201, a known one 200.
Reply Game::PurchaseCoins(const CoinPurchase& p) {
  const std::optional<std::int64_t> coins = Redirar::Rules::CoinsOfProduct(p.product);
  if (!coins) throw Refusal(422, "unknown product " + p.product);
  if (p.value != *coins) throw Refusal(422, fmt::format("product {} grants {} coins", p.product, *coins));
  // Verify returns the reason for a refusal, and nothing when the receipt is accepted. Running it
  // here keeps the player's row from being locked while it works.
  if (auto why = verifier_.Verify({p.user, p.product, p.transaction, p.payload})) throw Refusal(422, *why);
  int status = 201;
  Json body;
  store_.Write([&](StoreTx& tx) {
    User u = RequireUser(tx, p.user, true);
    std::int64_t now = Now();
    // The same store transaction books once; a repeat from its owner is a lost
    // reply and gets the "already known" answer, with the balance that holds it.
    if (auto known = tx.PurchaseByTransaction(p.transaction)) {
      // A transaction id counts only for the player and product it was first booked with; without
      // these checks a repeat could be answered as somebody else's purchase.
      if (known->user != u.id) throw Refusal(422, "this purchase belongs to another player");
      if (known->product != p.product) throw Refusal(422, "this purchase was for another product");
      status = 200;
      body = Json{{"product", known->product}, {"coins", u.coins}};
      return;
    }
    status = 201;
    Json data{{"product", p.product}, {"transaction", p.transaction}, {"payload", p.payload}};
    // Written before the purchase because the purchase row stores the ledger row's id.
    auto ledger = tx.AddLedger(u.id, *coins, "in-app-purchase",
                               Json{{"product", p.product}, {"transaction", p.transaction}}.dump(), now);
    // A false result means another request booked the same transaction after the lookup above. The
    // Retry error abandons this attempt before any coins are added, and a new attempt would find
    // the purchase as known.
    if (!tx.InsertPurchase({p.transaction, u.id, p.product, *coins, ledger, now}))
      throw Store::StoreError(Store::StoreError::Kind::Retry, "purchase booked concurrently");
    tx.AddCoins(u.id, *coins);
    if (Redirar::Rules::SwitchesAdvertsOff(static_cast<std::uint32_t>(*coins))) tx.SetShowAdverts(u.id, false);
    body = Json{{"id", ledger}, {"user", u.id}, {"type", "in-app-purchase"}, {"value", *coins},
                {"time", TimeText(now)}, {"data", data}, {"coins", u.coins + *coins}};
  });
  return {status, body};
}

// Adds coins, or takes them when the amount is negative. Taking more than the balance is refused
// outright: minus 50 from a balance of 30 changes nothing.
Reply Game::GrantCoins(std::int64_t user, std::int64_t amount, const std::string& reason) {
  store_.Write([&](StoreTx& tx) {
    User u = RequireUser(tx, user, true);
    if (amount < 0 && !tx.SpendCoins(u.id, -amount)) throw Refusal(422, "the balance is smaller than that");
    if (amount > 0) tx.AddCoins(u.id, amount);
    tx.AddLedger(u.id, amount, "grant", Json{{"reason", reason}}.dump(), Now());
  });
  return ShowPlayer(user);
}

// Unlike a coin grant, an amount that overshoots is cut to fit the tank instead of refused.
Reply Game::GrantFuel(std::int64_t user, std::int64_t amount, const std::string& reason) {
  store_.Write([&](StoreTx& tx) {
    User u = RequireUser(tx, user, true);
    std::int64_t fuel = std::clamp<std::int64_t>(u.fuel + amount, 0, catalogue_.fuel().capacity);
    tx.SetFuel(u.id, fuel);
    // Books the change that really happened: taking 10 from a tank of 3 leaves 0 and is entered as
    // minus 3.
    tx.AddFuelLedger(u.id, fuel - u.fuel, 0, Json{{"reason", reason}}.dump(), Now());
  });
  return ShowPlayer(user);
}

// The position in counts is the TrophyType value, so the order of the four numbers matters.
// Negative counts and an empty grant are turned away before the store is opened.
Reply Game::GrantTrophies(std::int64_t user, const std::array<std::int64_t, 4>& counts, const std::string& reason) {
  std::int64_t added = 0;
  for (std::int64_t n : counts) {
    if (n < 0) throw Refusal(422, "a trophy grant cannot take trophies away");
    added += n;
  }
  if (added == 0) throw Refusal(422, "name the trophies to grant: --bronze, --silver, --gold or --platinum");
  // A time wins each kind once per track, so nobody can hold more of a kind than there
  // are tracks to win it on; a grant past that is a typing error, not a lost race.
  const auto tracks = static_cast<std::int64_t>(catalogue_.tracks().size());
  store_.Write([&](StoreTx& tx) {
    User u = RequireUser(tx, user, true);
    const Store::TrophyCounts held = tx.Trophies(u.id);
    Json names = Json::array();
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (counts[i] == 0) continue;
      const std::string kind = TrophyName(static_cast<TrophyType>(i));
      // With 10 tracks and 8 held, a grant of 2 passes and a grant of 3 is refused.
      if (held[i].earned + counts[i] > tracks)
        throw Refusal(422, fmt::format("the player holds {} {} trophies and the catalogue's {} tracks give at most {}",
                                       held[i].earned, kind, tracks, tracks));
      tx.AddTrophies(u.id, static_cast<int>(i), counts[i]);
      // The ledger names each trophy singly, so a grant of two silver ones lists the kind twice.
      for (std::int64_t n = 0; n < counts[i]; ++n) names.push_back(kind);
    }
    // The total rises once by the sum over all kinds, after every kind has passed its limit.
    tx.SetTrophyTotal(u.id, u.trophy_total + added, NowMs());
    // A trophy row as a race's, without coins or a track: replaying the ledger still
    // gives the tally, and the reason stays beside it.
    tx.AddLedger(u.id, 0, "trophy", Json{{"reason", reason}, {"trophies", names}}.dump(), Now());
  });
  return ShowPlayer(user);
}

// Shows the operator a player's state from a read-only transaction; the grant methods call it
// after their own transaction has ended, so it reports the stored result.
Reply Game::ShowPlayer(std::int64_t user) {
  Json body;
  store_.Read([&](StoreTx& tx) {
    User u = RequireUser(tx, user);
    body = UserJson(tx, u);
    body.erase("profile");
    body["coins"] = u.coins;
    body["fuel_init"] = u.fuel_init;
    body["trophies"] = u.trophy_total;
    body["registered"] = TimeText(u.registered);
    // Room 0 stands for a player who is in no open room.
    body["room"] = tx.OpenRoomOf(u.id).value_or(0);
    Json ledger = Json::array();
    auto rows = tx.Ledger(u.id);
    // Starts at the last 20 rows, oldest of them first: 25 rows start at index 5. The size is
    // compared before subtracting because an unsigned difference would wrap on a short ledger.
    // Data that is not valid JSON gives a discarded value instead of an exception.
    for (std::size_t i = rows.size() > 20 ? rows.size() - 20 : 0; i < rows.size(); ++i)
      ledger.push_back(Json{{"id", rows[i].id}, {"value", rows[i].value}, {"type", rows[i].type},
                            {"data", Json::parse(rows[i].data, nullptr, false)}, {"at", TimeText(rows[i].created_at)}});
    body["recent_coins"] = ledger;
  });
  return {200, body};
}

}  // namespace Redirar::Server::Domain
