/*
 * Answers the game's requests about accounts, races, boards, ghosts, purchases, skins,
 * subscriptions and promotions, each with a status and a JSON body. A request usually passes its
 * catalogue checks first, then does its database work in a lambda given to store_.Read or
 * store_.Write, which fills captured variables that become the reply. A broken rule leaves by a
 * thrown Refusal with its status and reason. Writes that start from a player's id load that player
 * with the lock flag before judging the row, and coins move in the same Write as their ledger row.
 * The constructor's clock supplies the time, so tests can set it.
 */
#include "domain/game.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "domain/player_keys.h"
#include "domain/trophy_rules.h"

namespace Redirar::Server::Domain {
namespace {

using Store::BestTime;
using Store::StoreTx;
using Store::User;

// The clock used when the constructor is given none. It counts milliseconds since the Unix epoch,
// which is why callers divide NowMs() by 1000 where they need seconds.
std::int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Parses with exceptions turned off, so damaged text gives a discarded value that is not an array.
// Empty, damaged and non-array text therefore all come out as [], and one bad row cannot fail a
// whole reply.
Json SplitsOf(const BestTime& t) {
  Json j = Json::parse(t.splits.empty() ? "[]" : t.splits, nullptr, false);
  return j.is_array() ? j : Json::array();
}

Json SkinJson(const SkinValue& s) { return Json{{"decal", s.decal}, {"colors", s.colors}, {"addon", s.addon}}; }

// Returns its own literal, not a pointer into `type`, so the result stays valid however long the
// request string lives. Any other word gives nullptr, which Transaction turns into a refusal.
const char* KindOf(const std::string& type) {
  for (const char* k : {"track", "difficulty", "decal", "color", "addon"})
    if (type == k) return k;
  return nullptr;
}

// Takes `a` by value so it can be sorted in place. The sort has to come before unique, which drops
// only neighbouring equals: {5, 2} and {2, 9} give {2, 5, 9}.
std::vector<std::int64_t> Union(std::vector<std::int64_t> a, const std::vector<std::int64_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  a.erase(std::unique(a.begin(), a.end()), a.end());
  return a;
}

}  // namespace

// An empty `clock` selects the wall clock; the tests pass their own to move time by hand. checks_
// is built from the parameter and not from catalogue_, so it does not depend on the order in which
// the members are declared.
Game::Game(Store::Store& store, const Catalogue& catalogue, Rules rules, std::string game_version,
           const PurchaseVerifier& verifier, Clock clock)
    : store_(store),
      catalogue_(catalogue),
      checks_(catalogue),
      rules_(std::move(rules)),
      verifier_(verifier),
      game_version_(std::move(game_version)),
      clock_(clock ? std::move(clock) : Clock(WallClockMs)) {
  // Laps are checked only against tracks the server has the files of; so are copies.
  if (!catalogue_.shadowsDirectory().empty()) copies_.LoadShipped(catalogue_, catalogue_.shadowsDirectory());
}

// Returns a copy of the row as it was read. Later setters on `tx` do not reach that copy, so Link
// and UpdateProfile patch theirs by hand before replying. Pass `lock` as true when a write will
// depend on the values read.
User Game::RequireUser(StoreTx& tx, std::int64_t id, bool lock) {
  auto u = tx.UserById(id, lock);
  if (!u) throw Refusal(400, "no such account");
  return *u;
}

// Fetches the player and their best time on the track in one store call. The best is empty when
// there is no time yet; only a missing account is refused. The result is moved out because the
// optional holding it ends here.
Store::StoreTx::UserOnTrack Game::RequireUserOnTrack(StoreTx& tx, std::int64_t id, std::int64_t track, bool lock) {
  auto found = tx.UserWithBest(id, track, lock);
  if (!found) throw Refusal(400, "no such account");
  return std::move(*found);
}

// An unknown track is a 422, unlike the 400 for an unknown account. The reference points into the
// catalogue, so nothing is copied.
const Track& Game::RequireTrack(std::int64_t id) {
  const Track* t = catalogue_.FindTrack(id);
  if (!t) throw Refusal(422, "unknown track " + std::to_string(id));
  return *t;
}

// For callers whose transaction has already ended, as it opens a Read of its own. Inside a
// transaction use the overload that takes `tx`.
Json Game::UserJson(const User& u) {
  Json j;
  store_.Read([&](StoreTx& tx) { j = UserJson(tx, u); });
  return j;
}

// Takes every field from `u` as passed, except the difficulties, which it reads from the store. A
// stale `u` therefore gives a stale record. The gid, device_id and profile are included;
// PublicUserJson is the form without them.
Json Game::UserJson(StoreTx& tx, const User& u) {
  std::vector<std::int64_t> difficulties = tx.Owned(u.id, "difficulty");
  return Json{{"id", u.id},
              {"gid", u.gid},
              {"device_id", u.device_id},
              {"nickname", u.nickname},
              {"country", u.country},
              {"profile", u.profile},
              {"unlocked_difficulties", difficulties},
              {"points", u.points},
              {"max_points", u.max_points},
              {"races", u.races},
              {"wins", u.wins},
              {"wins_in_row", u.wins_in_row},
              {"max_wins_in_row", u.max_wins_in_row},
              {"fuel", u.fuel}};
}

// Blanks the private fields instead of removing them, so the object keeps the same shape as
// UserJson's.
Json Game::PublicUserJson(StoreTx& tx, const User& u) {
  Json j = UserJson(tx, u);
  j["gid"] = "";
  j["device_id"] = "";
  j["profile"] = "";
  return j;
}

// Makes a new key on each call and hands the store only its digest. The reply is the one place the
// plain key appears, so a lost reply means signing in again for another. It adds a row, so it has
// to run inside a Write.
Json Game::KeyedUserJson(StoreTx& tx, const User& u, const std::string& holder) {
  std::string key = NewPlayerKey();
  tx.AddPlayerKey(u.id, PlayerKeyDigest(key), Now(), holder);
  Json j = UserJson(tx, u);
  j["key"] = key;
  return j;
}

// Checks in a fixed order: an unknown account is 400, then a missing key is 401 unless
// accept_keyless allows it, then a wrong key is 401. accept_keyless excuses only a missing key:
// one that is sent must match even then. A player may have several digests, and the key is
// compared with the whole list.
void Game::Authorize(std::int64_t user, const std::optional<std::string>& key, bool accept_keyless) {
  std::optional<User> u;
  std::vector<std::string> digests;
  store_.Read([&](StoreTx& tx) {
    u = tx.UserById(user);
    if (u && key) digests = tx.PlayerKeyDigests(user);
  });
  if (!u) throw Refusal(400, "no such account");
  if (!key) {
    if (accept_keyless) return;
    throw Refusal(401, "this request needs the player's key (X-Player-Key)");
  }
  if (!PlayerKeyMatches(*key, digests)) throw Refusal(401, "wrong player key");
}

// Gives the player behind a subscription id, for callers that know only the subscription. The
// optional tells an unknown id, a 404, from a real owner.
std::int64_t Game::SubscriptionOwner(std::int64_t id) {
  std::optional<std::int64_t> owner;
  store_.Read([&](StoreTx& tx) { owner = tx.SubscriptionOwner(id); });
  if (!owner) throw Refusal(404, "no such subscription");
  return *owner;
}

// A games-service id alone brings back the record without a key. A key is added only when `proof`
// matches the digest that Create or Link stored for the account.
Json Game::GamesServiceUserJson(StoreTx& tx, const User& u, const std::string& proof) {
  if (ProofMatches(proof, tx.GamesServiceProof(u.id))) return KeyedUserJson(tx, u, ProofHolder());
  return UserJson(tx, u);
}

// A look-up, yet it uses Write, because a matching proof makes GamesServiceUserJson store a new
// key.
Reply Game::GooglePlayUser(const std::string& gid, const std::string& proof) {
  Json body;
  store_.Write([&](StoreTx& tx) {
    auto u = tx.UserByGid(gid);
    if (!u) throw Refusal(400, "no account for this games-service id");
    body = GamesServiceUserJson(tx, *u, proof);
  });
  return {200, body};
}

// Uses Write because each sign-in by device stores a new key for the account.
Reply Game::DeviceUser(const std::string& device_id) {
  Json body;
  store_.Write([&](StoreTx& tx) {
    auto u = tx.UserByDevice(device_id);
    if (!u) throw Refusal(400, "no account for this device");
    body = KeyedUserJson(tx, *u, DeviceHolder());
  });
  return {200, body};
}

// Creates an account, or signs in to the one that already has the request's id: 201 for a new
// account, 200 for a known one. The save is checked first in both cases, so a bad profile is
// refused before the store is touched.
Reply Game::Create(const CreateUser& req) {
  if (auto bad = checks_.CheckSave(req.profile)) throw Refusal(422, "profile: " + *bad);
  // A games-service id takes precedence: the device id is looked up only when `gid` is empty.
  auto existing = [&](StoreTx& tx) { return req.gid.empty() ? tx.UserByDevice(req.device_id) : tx.UserByGid(req.gid); };
  // A repeated creation signs in as a look-up by the same id would.
  auto signIn = [&](StoreTx& tx, const User& u) {
    return req.gid.empty() ? KeyedUserJson(tx, u, DeviceHolder()) : GamesServiceUserJson(tx, u, req.proof);
  };
  std::optional<User> found;
  bool created = false;
  Json body;
  try {
    store_.Write([&](StoreTx& tx) {
      // Cleared at the start so that a second run of the lambda does not keep the answer of the
      // first.
      created = false;
      found = existing(tx);
      // A repeated request after a lost reply signs in to the same account.
      if (found) {
        body = signIn(tx, *found);
        return;
      }
      Store::NewUser n;
      n.gid = req.gid;
      n.device_id = req.device_id;
      n.nickname = req.nickname;
      n.country = req.country;
      n.profile = req.profile;
      // The same amount goes into the account's tank here and into the ledger below. With
      // different amounts, the sum of the fuel ledger would no longer equal the tank.
      n.fuel = catalogue_.fuel().initial;
      n.registered = Now();
      auto id = tx.InsertUser(n);
      // The fuel ledger starts with the first tank, so replaying it gives the tank.
      tx.AddFuelLedger(id, n.fuel, catalogue_.fuel().sources.newPlayer, R"({"reason":"new account"})", n.registered);
      // Read back so that the reply shows the row as the store holds it, including the fields
      // NewUser does not set here.
      found = tx.UserById(id);
      // Only the digest of the proof is kept, and only when the request has both an id and a
      // proof. Later sign-ins by this id are compared with it.
      if (!req.gid.empty() && !req.proof.empty()) tx.SetGamesServiceProof(id, PlayerKeyDigest(req.proof));
      body = KeyedUserJson(tx, *found, req.gid.empty() ? DeviceHolder() : ProofHolder());
      created = true;
    });
  } catch (const Store::StoreError& e) {
    // Only a uniqueness clash has a meaning here; other store errors go on to the caller. The
    // second look-up tells the two causes apart. If two creations for one device run at once, the
    // loser finds the winner's account and signs in to it. If it finds none, the nickname was the
    // clash.
    if (e.kind() != Store::StoreError::Kind::Unique) throw;
    // Either the nickname is taken or the same account was created a moment ago.
    store_.Write([&](StoreTx& tx) {
      found = existing(tx);
      if (found) body = signIn(tx, *found);
    });
    if (!found) throw Refusal(409, "nickname taken");
  }
  return {created ? 201 : 200, body};
}

// Linking the id the account already has changes nothing but the proof and still answers 201, so a
// repeated request succeeds. An account linked to a different id is refused and never moved over.
Reply Game::Link(std::int64_t user, const std::string& gid, const std::string& proof) {
  User linked;
  try {
    store_.Write([&](StoreTx& tx) {
      linked = RequireUser(tx, user, true);
      if (linked.gid != gid) {
        if (!linked.gid.empty()) throw Refusal(409, "account is already linked to another games-service id");
        // Catches an id that is already taken. Two links racing for the same id can both pass this
        // test; the loser then meets the store's uniqueness error, which is turned into the same
        // 409 below.
        if (tx.UserByGid(gid)) throw Refusal(409, "games-service id already has an account");
        tx.SetGid(user, gid);
        linked.gid = gid;
      }
      // The request carries the player's key, so the proof it brings becomes the account's.
      if (!proof.empty()) tx.SetGamesServiceProof(user, PlayerKeyDigest(proof));
    });
  } catch (const Store::StoreError& e) {
    if (e.kind() != Store::StoreError::Kind::Unique) throw;
    throw Refusal(409, "games-service id already has an account");
  }
  return {201, UserJson(linked)};
}

// The save is checked before the transaction opens, so a refused one never locks the player. The
// local copy gets the new profile because the reply is built from it after the Write.
Reply Game::UpdateProfile(std::int64_t user, const std::string& profile) {
  if (auto bad = checks_.CheckSave(profile)) throw Refusal(422, "profile: " + *bad);
  User u;
  store_.Write([&](StoreTx& tx) {
    u = RequireUser(tx, user, true);
    tx.SetProfile(user, profile);
    u.profile = profile;
  });
  return {200, UserJson(u)};
}

// `t` has to be a row the store already holds, since the ranks are worked out by the store. Finish
// calls this after storing a new best, so the positions already count it.
Json Game::PlayerOnTrack(StoreTx& tx, const BestTime& t) {
  return Json{{"world_position", tx.WorldRank(t)},
              {"national_position", tx.NationalRank(t)},
              {"time", t.time_ms},
              {"split_times", SplitsOf(t)}};
}

// Returns the stored skins when they parse as an object, and otherwise builds a default look. The
// default is worked out on each call and not saved, so it follows the catalogue's free lists until
// the player chooses something.
Json Game::SkinsJson(const User& u) {
  if (!u.skins.empty()) {
    Json j = Json::parse(u.skins, nullptr, false);
    if (j.is_object()) return j;
  }
  // A new player wears the first free items of each part.
  auto skin_for = [&](Part part) {
    SkinValue s;
    const Decal* decal = nullptr;
    for (auto id : catalogue_.FreeDecals())
      if (catalogue_.FindDecal(id)->part == part) {
        decal = catalogue_.FindDecal(id);
        break;
      }
    // A part with no free decal gets an untouched SkinValue, since the decal decides how many
    // colours are needed.
    if (!decal) return s;
    s.decal = decal->id;
    auto first_dye = [&](DyeType type) -> std::int64_t {
      for (auto id : catalogue_.FreeDyes()) {
        const Dye* d = catalogue_.FindDye(id);
        if (d->part == part && d->type == type) return d->id;
      }
      // 0 marks that no free dye of this part and type was found.
      return 0;
    };
    s.colors.push_back(first_dye(DyeType::Main));
    // The main dye comes first and the additional ones follow, the order SetSkins demands. With
    // colorsCount 3 this gives the first free main dye, then the first free additional dye twice.
    for (std::uint32_t i = 1; i < decal->colorsCount; ++i) s.colors.push_back(first_dye(DyeType::Additional));
    for (auto id : catalogue_.FreeAddons())
      if (catalogue_.FindAddon(id)->part == part) {
        s.addon = id;
        break;
      }
    return s;
  };
  return Json{{"car_body", SkinJson(skin_for(Part::CarBody))},
              {"wheels", SkinJson(skin_for(Part::Wheels))},
              {"helmet", SkinJson(skin_for(Part::Helmet))}};
}

// The lists are merged because an item can be in both: Transaction also records a purchase whose
// price is 0. Union keeps such an item from appearing twice.
Json Game::UnlockedJson(StoreTx& tx, std::int64_t user) {
  return Json{{"decals", Union(tx.Owned(user, "decal"), catalogue_.FreeDecals())},
              {"colors", Union(tx.Owned(user, "color"), catalogue_.FreeDyes())},
              {"addons", Union(tx.Owned(user, "addon"), catalogue_.FreeAddons())}};
}

// The bonus is paid before the Read opens, so the balance and streak reported already include it.
// When several intros race on a new day, one gets true from PayDailyBonus and the others report no
// bonus.
Reply Game::Intro(std::int64_t user) {
  bool bonus_paid = PayDailyBonus(user);
  Json body;
  store_.Read([&](StoreTx& tx) {
    User u = RequireUser(tx, user);
    auto trophies = tx.Trophies(user);
    // Relies on the order of the store's trophies: index 0 is bronze, 1 silver, 2 gold and 3
    // platinum.
    auto tally = [&](int i) {
      return Json{{"earned", trophies[static_cast<std::size_t>(i)].earned},
                  {"pending", trophies[static_cast<std::size_t>(i)].pending}};
    };
    Json tracks = Json::array();
    // Only catalogue tracks: the game fails on a track id it does not know.
    for (const Track& track : catalogue_.tracks()) {
      // A track the player has not raced is still listed, with zeros and no splits. TrackPosition
      // refuses in the same case.
      auto best = tx.Best(user, track.id);
      Json player = best ? PlayerOnTrack(tx, *best)
                         : Json{{"world_position", 0}, {"national_position", 0}, {"time", 0},
                                {"split_times", Json::array()}};
      tracks.push_back(Json{{"id", track.id},
                            {"world_record", tx.WorldRecord(track.id).value_or(0)},
                            {"national_record", tx.NationalRecord(track.id, u.country).value_or(0)},
                            {"player", player},
                            {"unlocked", tx.Owns(user, "track", track.id)}});
    }
    Json onesignal = Json::array();
    for (const auto& s : tx.Subscriptions(user)) onesignal.push_back(Json{{"id", s.id}, {"osid", s.osid}});
    // Counted from 0, so a streak of 3 reports d[2], the value of day_3. The range test on the
    // streak below keeps the index between 0 and 4.
    const auto& d = rules_.daily_bonus;
    const FuelRules& fuel = catalogue_.fuel();
    // Only the intro that paid the bonus reports it, so the popup shows once a day.
    bool bonus_new = bonus_paid && u.bonus_streak >= 1 && u.bonus_streak <= 5;
    // Built inside the Read, where the transaction and `u` are at hand. free_coins_after stops at
    // 0: with the tests' wait of 14400 s it is 14400 right after a claim, 1 after 14399 s, and 0
    // from then on.
    body = Json{{"game_version", game_version_},
                {"user_id", u.id},
                {"coins", u.coins},
                {"trophies", Json{{"bronze", tally(0)}, {"silver", tally(1)}, {"gold", tally(2)}, {"platinum", tally(3)}}},
                {"tracks", tracks},
                {"show_adverts", u.show_adverts},
                {"fuel_init", u.fuel_init},
                {"fuel_amount", u.fuel},
                {"fuel_capacity", fuel.capacity},
                {"free_fuel_after", FreeFuelAfter(u)},
                {"fuel_entry_fee", fuel.entryFee},
                {"fuel_consumption_rate", fuel.consumptionRatePerMinute},
                {"fuel_free_amount", fuel.freeAmount},
                {"fuel_rewarded_amount", fuel.rewardedAmount},
                {"room_fuel_cost", rules_.room_fuel_cost},
                {"registered", u.registered},
                {"now", NowMs() / 1000},
                {"free_coins_amount", rules_.free_coins_amount},
                {"free_coins_after", std::max<std::int64_t>(0, u.free_coins_at - Now())},
                {"daily_bonus_count", bonus_new ? u.bonus_streak : 0},
                {"daily_bonus_value", bonus_new ? d[static_cast<std::size_t>(u.bonus_streak - 1)] : 0},
                {"daily_bonus_config", Json{{"day_1", d[0]}, {"day_2", d[1]}, {"day_3", d[2]}, {"day_4", d[3]}, {"day_5", d[4]}}},
                {"sales_duration", rules_.sales_duration},
                {"sales_after", rules_.sales_after},
                {"sales_custom_cooldown", rules_.sales_custom_cooldown},
                {"sales_random_cooldown", rules_.sales_random_cooldown},
                {"sales_next_tier_chance", rules_.sales_next_tier_chance},
                {"onesignal", onesignal},
                {"skins", SkinsJson(u)},
                {"customizations", UnlockedJson(tx, user)}};
  });
  return {200, body};
}

// Takes a finished lap through three stages: CheckLap judges the lap itself, CheckRaceOwned judges
// the player's right to it, and the Write stores it if it is a new best. A slower lap also gets
// 201, with the id and positions of the best that stands.
Reply Game::Finish(const FinishedRace& race) {
  const Track& track = RequireTrack(race.track);
  const auto print = CheckLap(track, race.time, race.split_times, race.ghost);
  CheckRaceOwned(track, race.user, print);
  Json splits = race.split_times;
  Json body;
  store_.Write([&](StoreTx& tx) {
    // The best is read here under the lock, as the earlier checks ran in another transaction and a
    // second upload may have been stored since. Without the lock, two uploads could both beat the
    // same old time and both be paid.
    auto found = RequireUserOnTrack(tx, race.user, race.track, true);
    const User& u = found.user;
    const std::optional<BestTime>& old = found.best;
    std::optional<BestTime> best = old;
    // Strictly faster only: an equal or repeated upload changes nothing and pays nothing.
    if (!old || race.time < old->time_ms) {
      // An old time of 0 tells PayoutFor that there was no earlier time on this track.
      Payout pay = PayoutFor(catalogue_, track, old ? old->time_ms : 0, race.time);
      std::int64_t now = NowMs();
      best = BestTime{0, u.id, track.id, u.country, race.time, splits.dump(), race.ghost, now};
      // The row is built with seq 0; the store gives the real one, which the reply returns as its
      // id.
      best->seq = tx.ReplaceBest(*best);
      // Only laps that become a best are remembered, and a lap without a ghost has no print to
      // remember.
      if (print) copies_.Remember(tx, track.id, u.id, *print);
      if (!pay.trophies.empty()) {
        // The player's new total is passed ready-made: 7 trophies and counts adding up to 2 give
        // 9. That is correct only because trophy_total was read under the lock.
        std::int64_t added = 0;
        for (std::int64_t n : pay.counts) added += n;
        Json names = Json::array();
        for (TrophyType t : pay.trophies) names.push_back(TrophyName(t));
        tx.AwardTrophies(u.id, pay.counts, u.trophy_total + added, now, pay.total_coins);
        // Books the same total_coins that AwardTrophies was given. The two must stay equal, or the
        // sum of the ledger drifts from the balance.
        tx.AddLedger(u.id, pay.total_coins, "trophy",
                     Json{{"track", track.id}, {"time", race.time}, {"trophies", names}}.dump(), now / 1000);
      }
    }
    // `best` always has a value here: either an old time existed, or its absence led into the
    // branch above that sets one.
    body = Json{{"id", best->seq},
                {"world_record", tx.WorldRecord(track.id).value_or(0)},
                {"national_record", tx.NationalRecord(track.id, u.country).value_or(0)},
                {"player", PlayerOnTrack(tx, *best)}};
  });
  return {201, body};
}

// Returns the lap's fingerprint, or nothing when a slow lap was sent without a ghost. Callers must
// accept that empty result as valid, since a bad lap is thrown as a Refusal.
std::optional<LapFingerprint> Game::CheckLap(const Track& track, std::int64_t time_ms,
                                             const std::vector<std::int64_t>& splits, const std::string& ghost) {
  // The limit is in seconds and the lap in milliseconds. With a limit of 90, a lap of 89999 needs
  // its ghost and one of 90000 does not.
  if (ghost.empty()) {
    // The game sends the ghost of every time under the limit, so a time without one is not a real race.
    if (static_cast<double>(time_ms) < static_cast<double>(track.requiredTimeForUpload) * 1000.0)
      throw Refusal(422, "a time under the track's upload limit must carry its ghost");
    return std::nullopt;
  }
  // Has to come before CheckGhost, which is given *track.layout.
  if (!track.layout) throw Refusal(422, "the server has no track file for " + track.scene + " to check the lap on");
  // Filled by CheckGhost and used only once that reports no fault, so the fingerprint is taken
  // from a lap that passed.
  CarDataCollection lap;
  if (auto bad = checks_.CheckGhost(ghost, time_ms, *track.layout, splits, &lap)) throw Refusal(422, "ghost: " + *bad);
  return FingerprintOf(lap);
}

// Runs after CheckLap because it needs the print, and only reads. Without a print the comparison
// with known laps is skipped, but ownership and the entry fee are still checked.
void Game::CheckRaceOwned(const Track& track, std::int64_t user, const std::optional<LapFingerprint>& print) {
  store_.Read([&](StoreTx& tx) {
    RequireUser(tx, user);
    // As the game's own rules refuse a race on a locked track.
    if (!track.unlocked && !tx.Owns(user, "track", track.id))
      throw Refusal(422, "the player has not unlocked track " + std::to_string(track.id));
    // Set once a fee is refused for an empty tank, and cleared by the next fee that is paid. A
    // race started on no fuel therefore earns nothing, while the one after a refill counts.
    if (tx.EntryFeeRefused(user)) throw Refusal(422, "the server refused this race's entry fee, so its time is not taken");
    if (print && copies_.IsCopy(tx, track.id, user, *print)) throw Refusal(422, "ghost: copies a lap already on the board");
  });
}

Reply Game::TrackPosition(std::int64_t user, std::int64_t track_id) {
  const Track& track = RequireTrack(track_id);
  Json body;
  store_.Read([&](StoreTx& tx) {
    auto found = RequireUserOnTrack(tx, user, track.id);
    const User& u = found.user;
    const auto& best = found.best;
    // A 200 with time 0 would make the game overwrite the player's local best.
    if (!best) throw Refusal(404, "no time on this track");
    body = Json{{"user", u.id},
                {"track", track.id},
                {"time", best->time_ms},
                {"split_times", SplitsOf(*best)},
                {"world_position", tx.WorldRank(*best)},
                {"national_position", tx.NationalRank(*best)},
                {"world_record", tx.WorldRecord(track.id).value_or(0)},
                {"national_record", tx.NationalRecord(track.id, u.country).value_or(0)},
                {"country", u.country},
                {"user_name", u.nickname}};
  });
  return {200, body};
}

// For ranks, records and player counts alike, nullopt asks about the whole world and a country
// narrows the question to it.
Reply Game::TrophiesPosition(std::int64_t user) {
  Json body;
  store_.Read([&](StoreTx& tx) {
    User u = RequireUser(tx, user);
    body = Json{{"user", u.id},
                {"trophies", u.trophy_total},
                {"world_position", tx.TrophyRank(u, std::nullopt)},
                {"national_position", tx.TrophyRank(u, u.country)},
                {"world_record", tx.MostTrophies(std::nullopt)},
                {"national_record", tx.MostTrophies(u.country)},
                {"world_players", tx.TrophyPlayers(std::nullopt)},
                {"national_players", tx.TrophyPlayers(u.country)},
                {"country", u.country},
                {"user_name", u.nickname}};
  });
  return {200, body};
}

Reply Game::TrophiesSeen(std::int64_t user) {
  store_.Write([&](StoreTx& tx) {
    RequireUser(tx, user, true);
    tx.SeenTrophies(user);
  });
  return {201, Json::object()};
}

// `offset` counts from 0 and ranks from 1, so offset 20 numbers its first row 21. Ranks follow the
// position in the list, so equal times get successive numbers. An empty `country` means the world
// board.
Reply Game::Leaderboard(std::int64_t track_id, std::int64_t offset, std::int64_t limit,
                        std::optional<std::int64_t> country) {
  const Track& track = RequireTrack(track_id);
  Json rows = Json::array();
  store_.Read([&](StoreTx& tx) {
    // Emptied again inside the lambda so that a second run would not append to the rows of the
    // first.
    rows = Json::array();
    std::int64_t rank = offset;
    for (const auto& r : tx.Leaderboard(track.id, country, offset, limit))
      rows.push_back(Json{{"player", r.nickname}, {"country", r.country}, {"rank", ++rank}, {"time", r.time_ms},
                          {"track", track.id}});
  });
  return {200, rows};
}

// The rows and user_position follow the `country` filter. country_user_count does not: it counts
// the asking player's own country, whichever board was asked for.
Reply Game::MultiplayerLeaderboard(std::int64_t user, std::int64_t offset, std::int64_t limit,
                                   std::optional<std::int64_t> country) {
  Json rows = Json::array();
  Json me;
  std::int64_t total = 0, in_country = 0;
  store_.Read([&](StoreTx& tx) {
    User u = RequireUser(tx, user);
    rows = Json::array();
    std::int64_t rank = offset;
    for (const auto& r : tx.PointsLeaderboard(country, offset, limit))
      rows.push_back(Json{{"user_id", r.user}, {"player", r.nickname}, {"country", r.country}, {"rank", ++rank},
                          {"points", r.points}});
    me = PublicUserJson(tx, u);
    me["user_position"] = tx.PointsRank(u, country);
    total = tx.UserCount(std::nullopt);
    in_country = tx.UserCount(u.country);
  });
  return {200, Json{{"leaderboard", rows}, {"user", me}, {"total_user_count", total}, {"country_user_count", in_country}}};
}

// A ghost that was not asked for and a record that does not exist both come back as "". Only a
// missing rival refuses the request, and it does so even if the other ghosts were found.
Reply Game::Ghosts(std::int64_t user, std::int64_t track_id, bool pb, bool wr, bool nr,
                   std::optional<BoardPlace> rival) {
  const Track& track = RequireTrack(track_id);
  Json body{{"personal", ""}, {"world", ""}, {"national", ""}};
  store_.Read([&](StoreTx& tx) {
    // Rebuilds the whole object, not just the three ghosts, so that no skins or rival fields from
    // an earlier run of the lambda can remain.
    body = Json{{"personal", ""}, {"world", ""}, {"national", ""}};
    User u = RequireUser(tx, user);
    // Another player's ghost goes with the look that player races in, so their shadow
    // wears it; games that predate the field ignore it.
    auto skins_of = [&](const BestTime& t) {
      auto owner = tx.UserById(t.user);
      return owner ? SkinsJson(*owner) : Json::object();
    };
    // Each ghost is read from the very row that holds the record, so it is the
    // ghost of exactly the time the player's ranks and records report.
    if (pb)
      if (auto t = tx.Best(user, track.id, true)) body["personal"] = t->ghost;
    if (wr)
      if (auto t = tx.WorldBest(track.id)) {
        body["world"] = t->ghost;
        // A record over the upload limit may have been stored without a ghost. There is then no
        // shadow to dress, so the skins are left out.
        if (!t->ghost.empty()) body["world_skins"] = skins_of(*t);
      }
    if (nr)
      if (auto t = tx.NationalBest(track.id, u.country)) {
        body["national"] = t->ghost;
        if (!t->ghost.empty()) body["national_skins"] = skins_of(*t);
      }
    if (rival) {
      // Ranks count from 1 and TimeAt from 0: rank 1 reads index 0. An empty country in `rival`
      // picks the world board.
      auto t = tx.TimeAt(track.id, rival->country, rival->rank - 1);
      if (!t) throw Refusal(404, "no time at rank " + std::to_string(rival->rank));
      auto owner = tx.UserById(t->user);
      body["rival"] = t->ghost;
      body["rival_player"] = owner ? owner->nickname : "";
      body["rival_rank"] = rival->rank;
      body["rival_time"] = t->time_ms;
      body["rival_skins"] = owner ? SkinsJson(*owner) : Json::object();
    }
  });
  return {200, body};
}

// Buys one item in two steps. The price comes from the catalogue and must agree with the request;
// then, under the player's lock, the item is found to be owned, opened free or paid for. Charge,
// ownership and ledger row share one Write, so none of them is stored without the others.
Reply Game::Transaction(const Purchase& p) {
  const char* kind = KindOf(p.type);
  if (!kind) throw Refusal(400, "unknown transaction type " + p.type);
  std::int64_t price = 0;
  std::uint32_t trophies_to_open = 0;  // a difficulty opens by itself at this many trophies
  bool has_requirement = false;
  std::string what = p.type + " " + std::to_string(p.item);
  if (p.type == "track") {
    const Track* t = catalogue_.FindTrack(p.item);
    if (!t) throw Refusal(422, "unknown " + what);
    // An unlocked track costs nothing; a locked one has the price of its difficulty. The look-up
    // is not tested, so each track's difficultyId has to exist in the catalogue.
    price = t->unlocked ? 0 : catalogue_.FindDifficulty(t->difficultyId)->trackPrice;
  } else if (p.type == "difficulty") {
    const Difficulty* d = catalogue_.FindDifficulty(p.item);
    if (!d) throw Refusal(422, "unknown " + what);
    price = d->difficultyPrice;
    trophies_to_open = d->trophyRequirement;
    has_requirement = true;
  } else if (p.type == "decal") {
    const Decal* d = catalogue_.FindDecal(p.item);
    if (!d) throw Refusal(422, "unknown " + what);
    price = d->price;
  } else if (p.type == "color") {
    const Dye* d = catalogue_.FindDye(p.item);
    if (!d) throw Refusal(422, "unknown " + what);
    price = d->unlocked ? 0 : d->price;
  } else {
    // Only "addon" can reach this branch, because KindOf has already refused words outside its
    // five. A new kind added there needs a branch of its own here.
    const Addon* a = catalogue_.FindAddon(p.item);
    if (!a) throw Refusal(422, "unknown " + what);
    price = a->price;
  }
  // The player agreed to the price the game showed; a different catalogue price
  // is refused rather than charged.
  if (p.value != -price) throw Refusal(422, "price of " + what + " is " + std::to_string(price));
  std::int64_t charged = 0;
  std::int64_t balance = 0;
  std::int64_t now = NowMs() / 1000;
  store_.Write([&](StoreTx& tx) {
    // Reset so that a second run of the lambda cannot report a charge from the first.
    charged = 0;
    User u = RequireUser(tx, p.user, true);
    balance = u.coins;
    // The ledger holds the charge as a negative value: a booked -500 becomes a charge of 500, and
    // no entry becomes 0. The entry is found by its JSON text, so this dump must stay identical to
    // the one written by AddLedger below.
    if (tx.Owns(u.id, kind, p.item)) {
      // Owned already: costs nothing again. A retry after a lost reply still hears
      // what the first attempt charged, so the game deducts the price it paid.
      charged = -tx.BookedValue(u.id, p.type, Json{{p.type, p.item}}.dump()).value_or(0);
      return;
    }
    // Reaching the requirement is enough: at 30 required trophies, a player with 30 pays nothing
    // and one with 29 pays the price. The request must still name the full price in both cases, as
    // it was compared above.
    bool free = price == 0 || (has_requirement && u.trophy_total >= trophies_to_open);
    if (!free) {
      // The coins are tested on the row just read, and SpendCoins can still say no. Either way the
      // refusal comes before the item is added.
      if (u.coins < price || !tx.SpendCoins(u.id, price)) throw Refusal(402, "not enough coins");
      charged = price;
      balance = u.coins - price;
    }
    tx.AddOwned(u.id, kind, p.item);
    // Free items are booked too, with a value of 0, so each item gained here has its ledger row.
    tx.AddLedger(u.id, -charged, p.type, Json{{p.type, p.item}}.dump(), now);
  });
  // `coins` is the balance after the purchase: the game takes it rather than working
  // it out from the price, so a retried or doubled request cannot charge it twice.
  return {201, Json{{"user", p.user}, {"type", p.type}, {"value", -charged}, {"data", Json{{p.type, p.item}}},
                    {"coins", balance}}};
}

Reply Game::GetSkins(std::int64_t user) {
  Json body;
  store_.Read([&](StoreTx& tx) { body = SkinsJson(RequireUser(tx, user)); });
  return {200, body};
}

// Checks the three parts in turn and stores them together. The first misfit throws before
// tx.SetSkins is reached, so a look is never saved in part.
Reply Game::SetSkins(std::int64_t user, const Skins& skins) {
  store_.Write([&](StoreTx& tx) {
    RequireUser(tx, user, true);
    // Tries the catalogue's free list first and asks the store only for items not on it.
    auto free_or_owned = [&](const char* kind, std::int64_t id, const std::vector<std::int64_t>& free) {
      return std::find(free.begin(), free.end(), id) != free.end() || tx.Owns(user, kind, id);
    };
    auto check = [&](const char* name, const SkinValue& s, Part part) {
      std::string where = std::string(name) + ": ";
      const Decal* decal = catalogue_.FindDecal(s.decal);
      if (!decal || decal->part != part) throw Refusal(422, where + "decal " + std::to_string(s.decal) + " does not fit");
      if (!free_or_owned("decal", s.decal, catalogue_.FreeDecals())) throw Refusal(422, where + "decal not owned");
      // The count must match exactly, and it is checked before the loop, so a missing colour is
      // refused as well as a surplus one.
      if (s.colors.size() != decal->colorsCount)
        throw Refusal(422, where + "decal takes " + std::to_string(decal->colorsCount) + " colours");
      for (std::size_t i = 0; i < s.colors.size(); ++i) {
        const Dye* dye = catalogue_.FindDye(s.colors[i]);
        // The first colour has to be a main dye and the rest additional ones. The right dyes in
        // the wrong order are refused.
        DyeType want = i == 0 ? DyeType::Main : DyeType::Additional;
        if (!dye || dye->part != part || dye->type != want)
          throw Refusal(422, where + "colour " + std::to_string(s.colors[i]) + " does not fit");
        if (!free_or_owned("color", s.colors[i], catalogue_.FreeDyes())) throw Refusal(422, where + "colour not owned");
      }
      // 0 means no add-on is worn, so there is nothing to look up or own.
      if (s.addon != 0) {
        const Addon* addon = catalogue_.FindAddon(s.addon);
        if (!addon || addon->part != part) throw Refusal(422, where + "add-on " + std::to_string(s.addon) + " does not fit");
        if (!free_or_owned("addon", s.addon, catalogue_.FreeAddons())) throw Refusal(422, where + "add-on not owned");
      }
    };
    check("car_body", skins.car_body, Part::CarBody);
    check("wheels", skins.wheels, Part::Wheels);
    check("helmet", skins.helmet, Part::Helmet);
    // The text stored here is what SkinsJson later returns as it stands, so these keys must match
    // those of its default look.
    Json j{{"car_body", SkinJson(skins.car_body)}, {"wheels", SkinJson(skins.wheels)}, {"helmet", SkinJson(skins.helmet)}};
    tx.SetSkins(user, j.dump());
  });
  return {200, Json::object()};
}

Reply Game::Unlocked(std::int64_t user) {
  Json body;
  store_.Read([&](StoreTx& tx) {
    // The result is not needed, but the call is: without it an unknown account would get the free
    // items instead of a refusal.
    RequireUser(tx, user);
    body = UnlockedJson(tx, user);
  });
  return {200, body};
}

// The id returned is the one Unsubscribe takes; `osid` is only echoed.
Reply Game::Subscribe(std::int64_t user, const std::string& osid) {
  std::int64_t id = 0;
  store_.Write([&](StoreTx& tx) {
    RequireUser(tx, user, true);
    id = tx.AddSubscription(user, osid);
  });
  return {201, Json{{"id", id}, {"osid", osid}}};
}

// Knows only the subscription and no player, so the caller has to settle whose it is beforehand,
// for which SubscriptionOwner gives the player. Removing the same id twice gives 404 the second
// time.
Reply Game::Unsubscribe(std::int64_t id) {
  bool gone = false;
  store_.Write([&](StoreTx& tx) { gone = tx.DeleteSubscription(id); });
  if (!gone) throw Refusal(404, "no such subscription");
  return {200, Json::object()};
}

// The list holds one promotion or none. Having nothing to show is a normal 200 with an empty
// array.
Reply Game::NextPromo(std::int64_t user) {
  Json list = Json::array();
  store_.Read([&](StoreTx& tx) {
    RequireUser(tx, user);
    list = Json::array();
    if (auto p = tx.NextPromo(user, NowMs() / 1000))
      list.push_back(Json{{"id", p->id}, {"title", p->title}, {"body", p->body}, {"target", p->target},
                          {"duration", p->duration_ms}, {"after", p->after_ms}});
  });
  return {200, Json{{"promo", list}}};
}

// Returns the picture's hex text first and its type second; the caller has to turn the hex into
// bytes. An unknown promotion and one without a picture get the same 404.
std::pair<std::string, std::string> Game::PromoBackground(std::int64_t promo) {
  std::optional<Store::Promo> p;
  store_.Read([&](StoreTx& tx) { p = tx.PromoById(promo); });
  if (!p || p->image_hex.empty()) throw Refusal(404, "no such promotion picture");
  return {p->image_hex, p->image_type};
}

// Both the player and the promotion must exist before anything is recorded. An unknown promotion
// is a 422 here, where the request for its picture gives 404.
Reply Game::PromoView(std::int64_t promo, std::int64_t user, std::int64_t views, std::int64_t clicks) {
  store_.Write([&](StoreTx& tx) {
    RequireUser(tx, user, true);
    if (!tx.PromoById(promo)) throw Refusal(422, "unknown promotion " + std::to_string(promo));
    tx.RecordPromoView(promo, user, views, clicks);
  });
  return {200, Json::object()};
}

}  // namespace Redirar::Server::Domain
