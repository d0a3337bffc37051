// Multiplayer rooms in the store. Who sits in which room changes only under
// LockRooms, so "oldest room first, never beyond max_players" holds across
// every server process; the conditional statements below hold it a second time.
#include "store/store.h"

namespace Redirar::Server::Store {
namespace {

// RoomOf reads these columns by position (players is 6, finished is 10), so adding or moving a
// name here means changing the indexes there as well.
constexpr std::string_view kRoomColumns =
    "id, track, max_players, length, countdown, fuel_cost, players, created_at, race_start, race_end, finished";

Room RoomOf(const Row& r) {
  return Room{r.Int(0), r.Int(1), r.Int(2), r.Int(3), r.Int(4), r.Int(5), r.Int(6), r.Int(7), r.Int(8), r.Int(9),
              r.Int(10) != 0};
}

}  // namespace

// The advisory lock belongs to the transaction: PostgreSQL drops it at commit or rollback, so
// there is no unlock to call. Take it before choosing a room, so that the choice still holds when
// the member is added.
void StoreTx::LockRooms() {
  // SQLite's write transactions already hold the whole file.
  if (dialect_ == Dialect::PostgreSQL) Q("SELECT pg_advisory_xact_lock(72658)");
}

std::optional<Room> StoreTx::RoomById(std::int64_t id, RowLock lock) {
  static const std::string plain = "SELECT " + std::string(kRoomColumns) + " FROM rooms WHERE id = $1";
  static const std::string share = plain + " FOR SHARE";
  static const std::string update = plain + " FOR UPDATE";
  // SQLite has no FOR SHARE or FOR UPDATE clause, so it gets the plain statement whichever lock is
  // asked for.
  const std::string& sql =
      dialect_ == Dialect::SQLite || lock == RowLock::None ? plain : lock == RowLock::Share ? share : update;
  Rows r = Q(sql, {id});
  if (r.empty()) return std::nullopt;
  return RoomOf(r.front());
}

std::optional<std::int64_t> StoreTx::OpenRoomOf(std::int64_t user) {
  // Only the first row is used, so the answer relies on a user having no more than one open
  // membership.
  Rows r = Q("SELECT room_id FROM room_members WHERE user_id = $1 AND open = 1", {user});
  if (r.empty()) return std::nullopt;
  return r.front().Int(0);
}

std::optional<Room> StoreTx::OldestFillingRoom() {
  // Oldest means the lowest id, not created_at. A race_start of 0 marks a room that has not been
  // scheduled yet.
  static const std::string sql = "SELECT " + std::string(kRoomColumns) +
                                 " FROM rooms WHERE race_start = 0 AND players < max_players ORDER BY id LIMIT 1";
  Rows r = Q(sql);
  if (r.empty()) return std::nullopt;
  return RoomOf(r.front());
}

std::int64_t StoreTx::InsertRoom(const Room& r) {
  // The id, players, race_start, race_end and finished values in r are ignored; the table's
  // defaults fill those columns.
  return Q("INSERT INTO rooms (track, max_players, length, countdown, fuel_cost, created_at) "
           "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
           {r.track, r.max_players, r.length, r.countdown, r.fuel_cost, r.created_at})
      .at(0)
      .Int(0);
}

bool StoreTx::AddMember(std::int64_t room, std::int64_t user) {
  // Check and increment are one statement: a room at 4 of 4 matches no row, and false is returned
  // before anything is inserted. The update also keeps the room's row locked until the transaction
  // ends, so a second joiner waits here before it reads the seats.
  if (Q("UPDATE rooms SET players = players + 1 WHERE id = $1 AND race_start = 0 AND players < max_players "
        "RETURNING players",
        {room})
          .empty())
    return false;
  // Counting from the highest seat avoids a clash after someone leaves: with seats 1 and 3 taken,
  // the next is 4, while the new player count would give 3 again. An empty room starts at 1.
  std::int64_t seat = Count("SELECT COALESCE(MAX(seat), 0) + 1 FROM room_members WHERE room_id = $1", {room});
  Q("INSERT INTO room_members (room_id, user_id, seat) VALUES ($1, $2, $3)", {room, user, seat});
  return true;
}

bool StoreTx::RemoveMember(std::int64_t room, std::int64_t user) {
  // The count below drops only when an open row was really deleted, so removing the same user
  // twice lowers players once.
  if (Q("DELETE FROM room_members WHERE room_id = $1 AND user_id = $2 AND open = 1 RETURNING user_id", {room, user})
          .empty())
    return false;
  Q("UPDATE rooms SET players = players - 1 WHERE id = $1", {room});
  return true;
}

void StoreTx::ScheduleRoom(std::int64_t room, std::int64_t start, std::int64_t end) {
  // The first schedule stands: a later call matches no row and changes nothing. A nonzero start
  // also shuts the room to AddMember and OldestFillingRoom.
  Q("UPDATE rooms SET race_start = $2, race_end = $3 WHERE id = $1 AND race_start = 0", {room, start, end});
}

std::vector<RoomMember> StoreTx::Members(std::int64_t room, bool with_ghosts) {
  // The ghost column comes last so that indexes 0 to 7 mean the same in both queries; without
  // ghosts the field stays empty.
  Rows rows = with_ghosts ? Q("SELECT room_id, user_id, seat, open, best_ms, best_at, splits, result, ghost "
                              "FROM room_members WHERE room_id = $1 ORDER BY seat",
                              {room})
                          : Q("SELECT room_id, user_id, seat, open, best_ms, best_at, splits, result "
                              "FROM room_members WHERE room_id = $1 ORDER BY seat",
                              {room});
  std::vector<RoomMember> out;
  for (const Row& r : rows) {
    // RoomMember holds ghost before result, the reverse of the query, so an empty string keeps its
    // place here.
    RoomMember m{r.Int(0), r.Int(1), r.Int(2), r.Int(3) != 0, r.Int(4), r.Int(5), r.Text(6), "", r.Text(7)};
    if (with_ghosts) m.ghost = r.Text(8);
    out.push_back(std::move(m));
  }
  return out;
}

bool StoreTx::SetRoomTime(std::int64_t room, std::int64_t user, std::int64_t ms, std::int64_t at,
                          const std::string& splits, const std::string& ghost) {
  // A best_ms of 0 means no time yet. With 41000 stored, 40500 replaces it and returns true, while
  // another 41000 returns false and leaves the splits and ghost alone.
  return !Q("UPDATE room_members SET best_ms = $3, best_at = $4, splits = $5, ghost = $6 "
            "WHERE room_id = $1 AND user_id = $2 AND open = 1 AND (best_ms = 0 OR best_ms > $3) RETURNING seat",
            {room, user, ms, at, splits, ghost})
              .empty();
}

bool StoreTx::MarkRoomFinished(std::int64_t room) {
  // The flag goes from 0 to 1 once, so of several callers only the one that changed it gets true.
  return !Q("UPDATE rooms SET finished = 1 WHERE id = $1 AND finished = 0 RETURNING id", {room}).empty();
}

void StoreTx::CloseMember(std::int64_t room, std::int64_t user, const std::string& result) {
  // Unlike RemoveMember, this keeps the row and the player count, so Members still returns the
  // seat and result.
  Q("UPDATE room_members SET open = 0, result = $3 WHERE room_id = $1 AND user_id = $2", {room, user, result});
}

std::vector<std::int64_t> StoreTx::DueRooms(std::int64_t now, std::int64_t limit) {
  std::vector<std::int64_t> ids;
  // A race ending exactly at now is due. The race_start test keeps out unscheduled rooms, and a
  // room comes back on later calls until MarkRoomFinished marks it.
  for (const Row& r : Q("SELECT id FROM rooms WHERE finished = 0 AND race_start > 0 AND race_end <= $1 "
                        "ORDER BY race_end LIMIT $2",
                        {now, limit}))
    ids.push_back(r.Int(0));
  return ids;
}

}  // namespace Redirar::Server::Store
