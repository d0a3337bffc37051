// Multiplayer rooms: a player joins the oldest room that still fills, paying
// the room's fuel at once; the join that fills it schedules the race window;
// members send their times inside the window; after the window the room is
// finished exactly once (by whichever call or sweeper gets there first) and the
// stored results are what every later finish call returns.
#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "domain/game.h"

namespace Redirar::Server::Domain {
namespace {

using Store::Room;
using Store::RoomMember;
using Store::StoreTx;
using Store::User;

// A time may come in a moment after the lap it reports, never before it began.
constexpr std::int64_t kClockSlackMs = 1000;

// Holds a rank before and after the room was paid out, and the number of players ranked.
Json RankJson(std::int64_t from, std::int64_t to, std::int64_t total) {
  return Json{{"from", from}, {"to", to}, {"total", total}};
}

}  // namespace

// Reads through the caller's transaction, so the answer includes changes that transaction has just
// made. `now` is sent beside the window times so that a client can count down by the server's
// clock; a start of 0 means the race is not scheduled yet.
Json Game::RoomJson(StoreTx& tx, const Room& r) {
  Json users = Json::array();
  std::int64_t points = 0;
  auto members = tx.Members(r.id, false);
  for (const RoomMember& m : members) {
    User u = *tx.UserById(m.user);
    points += u.points;
    users.push_back(PublicUserJson(tx, u));
  }
  return Json{{"id", r.id},
              {"max_players", r.max_players},
              {"length", r.length},
              {"users", users},
              {"track", r.track},
              {"now", Now()},
              {"race_start_time", r.race_start},
              {"race_end_time", r.race_end},
              {"average", members.empty() ? 0 : points / static_cast<std::int64_t>(members.size())},
              {"finished", r.finished}};
}

// Answers 200 with the room the player already sits in, without charging again, or 201 with a room
// joined by this call.
Reply Game::FindRoom(std::int64_t user) {
  const FuelRules& fuel = catalogue_.fuel();
  // The choice of track below takes a remainder by the number of tracks, which must not be zero.
  if (catalogue_.tracks().empty()) throw Refusal(422, "no track to race on");
  int status = 200;
  Json body;
  store_.Write([&](StoreTx& tx) {
    // This lock comes before the player's row both here and in LeaveRoom, so the two never take
    // them in opposite orders.
    tx.LockRooms();
    User u = RequireUser(tx, user, true);
    std::int64_t now = Now();
    if (auto open = tx.OpenRoomOf(u.id)) {
      Room r = *tx.RoomById(*open, Store::RowLock::Update);
      // A room whose window has closed is finished now, and the player moves on.
      if (r.race_start == 0 || now < r.race_end) {
        // Set again although it starts at 200, so the result is right even if the closure is run
        // more than once.
        status = 200;
        body = RoomJson(tx, r);
        return;
      }
      // Closing may pay fuel to this player, so the row is read again before the fuel check; the
      // old copy could refuse someone who can now pay.
      CloseRoom(tx, r);
      u = *tx.UserById(u.id);
    }
    if (u.fuel < rules_.room_fuel_cost) throw Refusal(412, "not enough fuel for a room");
    auto room = tx.OldestFillingRoom();
    if (!room) {
      Room r;
      const auto& tracks = catalogue_.tracks();
      // The clock picks the track: with 9 tracks, a time of 1000005 ms leaves remainder 6 and
      // takes the seventh.
      r.track = tracks[static_cast<std::size_t>(NowMs() % static_cast<std::int64_t>(tracks.size()))].id;
      r.max_players = rules_.room_size;
      // The rules are copied onto the room, and the schedule, the fee and any refund are worked
      // out from these copies.
      r.length = rules_.room_length;
      r.countdown = rules_.room_countdown;
      r.fuel_cost = rules_.room_fuel_cost;
      r.created_at = now;
      r.id = tx.InsertRoom(r);
      room = r;
    }
    if (!tx.AddMember(room->id, u.id)) throw Store::StoreError(Store::StoreError::Kind::Retry, "room filled meanwhile");
    // `players` was read before this join, hence the + 1: with 3 of 4 seated, the fourth join
    // schedules the race. At now 1000 with a countdown of 10 and a length of 300, the window runs
    // from 1010 to 1310.
    if (room->players + 1 == room->max_players) tx.ScheduleRoom(room->id, now + room->countdown, now + room->countdown + room->length);
    if (room->fuel_cost > 0) {
      if (!tx.SpendFuel(u.id, room->fuel_cost)) throw Refusal(412, "not enough fuel for a room");
      // LeaveRoom files its refund under the same source with the opposite sign, so fee and refund
      // can be set against each other.
      tx.AddFuelLedger(u.id, -room->fuel_cost, fuel.sources.multiplayerStartup, Json{{"room", room->id}}.dump(), now);
    }
    status = 201;
    // The copy in `room` predates the new seat and the schedule, so the room is read again.
    body = RoomJson(tx, *tx.RoomById(room->id));
  });
  return {status, body};
}

// Only reads: a room past its window is shown as it stands and is not closed here.
Reply Game::GetRoom(std::int64_t room) {
  Json body;
  store_.Read([&](StoreTx& tx) {
    auto r = tx.RoomById(room);
    if (!r) throw Refusal(404, "no such room");
    body = RoomJson(tx, *r);
  });
  return {200, body};
}

Reply Game::RoomTimes(std::int64_t room) {
  Json list = Json::array();
  store_.Read([&](StoreTx& tx) {
    // Emptied at the start of the closure, so a second run would not list players twice.
    list = Json::array();
    if (!tx.RoomById(room)) throw Refusal(404, "no such room");
    auto members = tx.Members(room, true);
    // These point into `members`, which must stay unchanged for as long as they are used.
    std::vector<const RoomMember*> timed;
    for (const auto& m : members)
      if (m.best_ms > 0) timed.push_back(&m);
    // Of two equal times the one sent first ranks higher.
    std::stable_sort(timed.begin(), timed.end(), [](const RoomMember* a, const RoomMember* b) {
      return std::tie(a->best_ms, a->best_at) < std::tie(b->best_ms, b->best_at);
    });
    for (std::size_t i = 0; i < timed.size(); ++i) {
      const RoomMember& m = *timed[i];
      // Parsing without exceptions turns damaged text into a value that is not an array, which is
      // then sent as an empty list.
      Json splits = Json::parse(m.splits, nullptr, false);
      list.push_back(Json{{"id", m.seat},
                          {"room", room},
                          {"position", i + 1},
                          {"user", PublicUserJson(tx, *tx.UserById(m.user))},
                          {"time", m.best_ms},
                          {"split_times", splits.is_array() ? splits : Json::array()},
                          {"inserted", ""},
                          {"ghost", m.ghost}});
    }
  });
  return {200, list};
}

Reply Game::PostRoomTime(const RoomTime& t) {
  // A room time is checked like any lap on its track (outside the write, which is short).
  std::optional<Room> room;
  // This read serves to learn the track for the lap check. The room can change before the write
  // begins, so it is fetched and tested again there.
  store_.Read([&](StoreTx& tx) { room = tx.RoomById(t.room); });
  if (!room) throw Refusal(404, "no such room");
  CheckLap(RequireTrack(room->track), t.time, t.split_times, t.ghost);
  Json splits = t.split_times;
  bool kept = false;
  store_.Write([&](StoreTx& tx) {
    // Shared lock: the room cannot be finished while a time is being kept.
    auto r = tx.RoomById(t.room, Store::RowLock::Share);
    if (!r) throw Refusal(404, "no such room");
    // Seated, not only still open: a player whose room was closed after its window is
    // told the window closed, not that they never were in it.
    auto seated = tx.Members(r->id, false);
    if (std::none_of(seated.begin(), seated.end(), [&](const RoomMember& m) { return m.user == t.user; }))
      throw Refusal(422, "not a player of this room");
    std::int64_t now_ms = NowMs();
    // Room times are in seconds and the clock here in milliseconds. The end is exclusive: a window
    // from 100 to 160 accepts arrivals from 100000 up to 159999.
    if (r->race_start == 0 || now_ms < r->race_start * 1000 || now_ms >= r->race_end * 1000 || r->finished)
      throw Refusal(422, "the race window is not open");
    // With a start at 100 and an arrival at 142000 ms, the window has been open for 42000 ms, so a
    // time of up to 43000 passes.
    if (t.time > now_ms - r->race_start * 1000 + kClockSlackMs)
      throw Refusal(422, "the time is longer than the window has been open");
    kept = tx.SetRoomTime(r->id, t.user, t.time, now_ms, splits.dump(), t.ghost);
  });
  // The status is 201 even when the store did not keep the time; `kept` tells the two apart.
  return {201, Json{{"kept", kept}}};
}

Reply Game::LeaveRoom(std::int64_t room, std::int64_t user) {
  const FuelRules& fuel = catalogue_.fuel();
  std::int64_t tank = 0;
  store_.Write([&](StoreTx& tx) {
    tx.LockRooms();
    User u = RequireUser(tx, user, true);
    auto r = tx.RoomById(room, Store::RowLock::Update);
    if (!r) throw Refusal(404, "no such room");
    // The join that fills a room sets its start, so from then on its members are fixed.
    if (r->race_start != 0) throw Refusal(422, "the room is full; its race is scheduled");
    // Taking the seat away comes before the refund, so leaving twice cannot pay twice.
    if (!tx.RemoveMember(r->id, u.id)) throw Refusal(422, "not a player of this room");
    // The fee comes back, within the tank.
    std::int64_t refund = std::min<std::int64_t>(r->fuel_cost, fuel.capacity - u.fuel);
    tank = u.fuel;
    // With a fee of 3, a capacity of 10 and 9 in the tank, only 1 comes back. A full tank gets
    // nothing, and no ledger entry is written.
    if (refund > 0) {
      tank += refund;
      tx.SetFuel(u.id, tank);
      tx.AddFuelLedger(u.id, refund, fuel.sources.multiplayerStartup, Json{{"room", r->id}, {"left", true}}.dump(),
                       Now());
    }
  });
  // The tank with the fee back in it, for the game to show.
  return {200, Json{{"fuel", tank}}};
}

// Pays out the room inside the caller's transaction and returns whether this call did it. It does
// not check the window itself, so callers must pass only a room that is due.
bool Game::CloseRoom(StoreTx& tx, const Room& room) {
  // This mark is what makes the payout happen once: a call that finds it already set leaves before
  // touching points, coins or results.
  if (!tx.MarkRoomFinished(room.id)) return false;
  const FuelRules& fuel = catalogue_.fuel();
  std::int64_t now_ms = NowMs();
  auto members = tx.Members(room.id, false);
  // Player rows in id order, so two rooms closing at once never wait on each other.
  std::vector<std::int64_t> ids;
  for (const auto& m : members) ids.push_back(m.user);
  std::sort(ids.begin(), ids.end());
  std::map<std::int64_t, User> users;
  // The copies in this map are changed as the payout goes on and serve as the current player rows
  // in the passes below.
  for (auto id : ids) users[id] = *tx.UserById(id, true);

  std::vector<const RoomMember*> order;
  for (const auto& m : members) order.push_back(&m);
  // No time is stored as 0, which would sort ahead of real times, so the missing-time flag is
  // compared first: 0, 61000, 59000 becomes 59000, 61000, 0.
  std::stable_sort(order.begin(), order.end(), [](const RoomMember* a, const RoomMember* b) {
    bool a_dnf = a->best_ms == 0, b_dnf = b->best_ms == 0;
    return std::tie(a_dnf, a->best_ms, a->best_at) < std::tie(b_dnf, b->best_ms, b->best_at);
  });
  // Gathered over three passes: place, pay and old ranks in the first, the fuel really added in
  // the second, and the stored result in the third. Place 0 means no time was sent.
  struct Outcome {
    std::int64_t place = 0;
    RoomPlace pay;
    std::int64_t fuel = 0;
    std::int64_t world_from = 0, national_from = 0;
  };
  std::map<std::int64_t, Outcome> out;
  // The old ranks of all members are read before any points change. Joined with the next loop, a
  // later member's old rank would already reflect the earlier members' pay.
  for (std::size_t i = 0; i < order.size(); ++i) {
    const RoomMember& m = *order[i];
    Outcome& o = out[m.user];
    if (m.best_ms > 0) {
      o.place = static_cast<std::int64_t>(i) + 1;
      // Places past the end of the table earn its last row: with 3 rows, fifth place takes the
      // third. The table needs at least one row.
      std::size_t row = std::min(i, rules_.room_places.size() - 1);
      o.pay = rules_.room_places[row];
    } else {
      o.pay = rules_.room_dnf;
    }
    const User& u = users[m.user];
    o.world_from = tx.PointsRank(u, std::nullopt);
    o.national_from = tx.PointsRank(u, u.country);
  }
  for (const auto& m : members) {
    Outcome& o = out[m.user];
    User& u = users[m.user];
    // Pay can be negative, but the total stops at 0: 5 points and a loss of 8 leave 0, while the
    // result still reports -8.
    u.points = std::max<std::int64_t>(0, u.points + o.pay.points);
    u.max_points = std::max(u.max_points, u.points);
    u.points_at = now_ms;
    u.races += 1;
    // A room with points won counts as a win, as the game counts it.
    if (o.pay.points > 0) {
      u.wins += 1;
      u.wins_in_row += 1;
      u.max_wins_in_row = std::max(u.max_wins_in_row, u.wins_in_row);
    } else {
      u.wins_in_row = 0;
    }
    tx.SetMultiplayerRecord(u);
    Json about{{"room", room.id}, {"place", o.place}, {"race_points", o.pay.points}, {"total_points", u.points}};
    if (o.pay.coins > 0) tx.AddCoins(u.id, o.pay.coins);
    // Written even when no coins were won, so the ledger shows the room and the place for each
    // member.
    tx.AddLedger(u.id, o.pay.coins, "room", about.dump(), now_ms / 1000);
    // Records what fits in the tank rather than what was earned: a reward of 5 with 18 of 20
    // filled adds 2, and the result reports 2.
    o.fuel = std::clamp<std::int64_t>(o.pay.fuel, 0, fuel.capacity - u.fuel);
    if (o.fuel > 0) {
      tx.SetFuel(u.id, u.fuel + o.fuel);
      tx.AddFuelLedger(u.id, o.fuel, fuel.sources.multiplayerWin, about.dump(), now_ms / 1000);
    }
  }
  // New ranks are read only after every member's record is written, so they take the whole room's
  // changes into account.
  std::int64_t world_total = tx.UserCount(std::nullopt);
  for (const auto& m : members) {
    const Outcome& o = out[m.user];
    const User& u = users[m.user];
    Json result{{"time", m.best_ms},
                {"place", o.place},
                {"race_points", o.pay.points},
                {"total_points", u.points},
                {"race_fuel", o.fuel},
                {"race_coins", o.pay.coins},
                {"dnf", m.best_ms == 0},
                {"world_rank", RankJson(o.world_from, tx.PointsRank(u, std::nullopt), world_total)},
                {"national_rank", RankJson(o.national_from, tx.PointsRank(u, u.country), tx.UserCount(u.country))}};
    // FinishRoom reads this text back by its field names, so the two must change together.
    tx.CloseMember(room.id, m.user, result.dump());
  }
  return true;
}

Reply Game::FinishRoom(std::int64_t room, std::int64_t user) {
  int status = 200;
  Json body;
  store_.Write([&](StoreTx& tx) {
    auto r = tx.RoomById(room, Store::RowLock::Update);
    if (!r) throw Refusal(404, "no such room");
    auto seated = tx.Members(room, false);
    if (std::none_of(seated.begin(), seated.end(), [&](const RoomMember& m) { return m.user == user; }))
      throw Refusal(422, "not a player of this room");
    if (r->race_start == 0 || Now() < r->race_end) throw Refusal(422, "the race window has not closed");
    // 201 goes to the call that closed the room and 200 to later ones; both build their answer
    // from the stored results.
    status = CloseRoom(tx, *r) ? 201 : 200;
    // Read again so that the answer shows the room as finished.
    r = tx.RoomById(room);
    Json results = Json::array();
    Json world = RankJson(0, 0, 0), national = RankJson(0, 0, 0);
    std::int64_t balance = 0;
    for (const auto& m : tx.Members(room, false)) {
      Json result = Json::parse(m.result, nullptr, false);
      // A member without a readable stored result is left out of the list.
      if (!result.is_object()) continue;
      if (m.user == user) {
        world = result["world_rank"];
        national = result["national_rank"];
        // Taken from the player's row, not from the stored result, so a repeated call gives
        // today's balance rather than the one at closing.
        balance = tx.UserById(m.user)->coins;
      }
      results.push_back(Json{{"user", PublicUserJson(tx, *tx.UserById(m.user))},
                             {"time", result["time"]},
                             {"place", result["place"]},
                             {"race_points", result["race_points"]},
                             {"total_points", result["total_points"]},
                             {"race_fuel", result["race_fuel"]},
                             {"race_coins", result["race_coins"]},
                             {"dnf", result["dnf"]}});
    }
    // The caller's own balance, the room's coins in it; the others' stay private.
    body = Json{{"room", RoomJson(tx, *r)}, {"results", results}, {"world_rank", world}, {"national_rank", national},
                {"coins", balance}};
  });
  return {status, body};
}

int Game::FinishDueRooms() {
  std::vector<std::int64_t> due;
  store_.Read([&](StoreTx& tx) { due = tx.DueRooms(Now(), 50); });
  int finished = 0;
  // Each room gets a write of its own, so rows are locked for one room at a time and rooms already
  // closed stay closed if a later one fails.
  for (auto id : due) {
    bool closed = false;
    store_.Write([&](StoreTx& tx) {
      // The list was read earlier and a player's call may have finished the room since; CloseRoom
      // then returns false.
      auto r = tx.RoomById(id, Store::RowLock::Update);
      closed = r && CloseRoom(tx, *r);
    });
    // Counted outside the closure, so running the closure again could not count a room twice.
    finished += closed ? 1 : 0;
  }
  return finished;
}

}  // namespace Redirar::Server::Domain
