#include "store/migrations.h"

#include <chrono>
#include <string>
#include <vector>

namespace Redirar::Server::Store {
namespace {

// ID_PK is the one column type the two databases spell differently. Every other
// integer is BIGINT: SQLite gives it integer affinity, PostgreSQL 64 bits.
// A migration may carry a second script that only PostgreSQL runs.
struct Migration {
  std::string_view both;
  std::string_view postgres = {};
};

const std::vector<Migration> kMigrations = {
    {R"sql(
CREATE TABLE users (
  id ID_PK,
  gid TEXT UNIQUE,
  device_id TEXT UNIQUE,
  nickname TEXT NOT NULL,
  nickname_key TEXT NOT NULL UNIQUE,
  country BIGINT NOT NULL,
  profile TEXT NOT NULL DEFAULT '',
  coins BIGINT NOT NULL DEFAULT 0 CHECK (coins >= 0),
  points BIGINT NOT NULL DEFAULT 0,
  max_points BIGINT NOT NULL DEFAULT 0,
  points_at BIGINT NOT NULL DEFAULT 0,
  races BIGINT NOT NULL DEFAULT 0,
  wins BIGINT NOT NULL DEFAULT 0,
  wins_in_row BIGINT NOT NULL DEFAULT 0,
  max_wins_in_row BIGINT NOT NULL DEFAULT 0,
  trophy_total BIGINT NOT NULL DEFAULT 0,
  trophy_at BIGINT NOT NULL DEFAULT 0,
  show_adverts BIGINT NOT NULL DEFAULT 1,
  skins TEXT NOT NULL DEFAULT '',
  registered BIGINT NOT NULL
);
CREATE INDEX users_trophies ON users (trophy_total DESC, trophy_at, id);
CREATE INDEX users_country_trophies ON users (country, trophy_total DESC, trophy_at, id);
CREATE INDEX users_points ON users (points DESC, points_at, id);
CREATE INDEX users_country_points ON users (country, points DESC, points_at, id);

CREATE TABLE times (
  seq ID_PK,
  user_id BIGINT NOT NULL REFERENCES users (id),
  track BIGINT NOT NULL,
  country BIGINT NOT NULL,
  time_ms BIGINT NOT NULL CHECK (time_ms > 0),
  splits TEXT NOT NULL,
  ghost TEXT NOT NULL,
  set_at BIGINT NOT NULL,
  UNIQUE (user_id, track)
);
CREATE INDEX times_world ON times (track, time_ms, seq);
CREATE INDEX times_national ON times (track, country, time_ms, seq);

CREATE TABLE trophies (
  user_id BIGINT NOT NULL REFERENCES users (id),
  type BIGINT NOT NULL,
  earned BIGINT NOT NULL DEFAULT 0,
  pending BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, type)
);

CREATE TABLE owned (
  user_id BIGINT NOT NULL REFERENCES users (id),
  kind TEXT NOT NULL,
  item BIGINT NOT NULL,
  PRIMARY KEY (user_id, kind, item)
);

CREATE TABLE ledger (
  id ID_PK,
  user_id BIGINT NOT NULL REFERENCES users (id),
  value BIGINT NOT NULL,
  type TEXT NOT NULL,
  data TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX ledger_user ON ledger (user_id, id);

CREATE TABLE onesignal (
  id ID_PK,
  user_id BIGINT NOT NULL REFERENCES users (id),
  osid TEXT NOT NULL,
  UNIQUE (user_id, osid)
);

CREATE TABLE promos (
  id ID_PK,
  title TEXT NOT NULL,
  body TEXT NOT NULL,
  target TEXT NOT NULL,
  duration_ms BIGINT NOT NULL,
  after_ms BIGINT NOT NULL,
  image_hex TEXT NOT NULL,
  image_type TEXT NOT NULL,
  starts_at BIGINT NOT NULL,
  ends_at BIGINT NOT NULL
);

CREATE TABLE promo_views (
  promo_id BIGINT NOT NULL REFERENCES promos (id),
  user_id BIGINT NOT NULL REFERENCES users (id),
  views BIGINT NOT NULL DEFAULT 0,
  clicks BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (promo_id, user_id)
);
)sql"},
    // Fuel, free coins, the daily bonus, coin packs, multiplayer rooms and the
    // settings every server process shares.
    {R"sql(
ALTER TABLE users ADD COLUMN fuel BIGINT NOT NULL DEFAULT 0 CHECK (fuel >= 0);
ALTER TABLE users ADD COLUMN fuel_init BIGINT NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN free_fuel_at BIGINT NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN free_coins_at BIGINT NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN bonus_day BIGINT NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN bonus_streak BIGINT NOT NULL DEFAULT 0;

CREATE TABLE fuel_ledger (
  id ID_PK,
  user_id BIGINT NOT NULL REFERENCES users (id),
  value BIGINT NOT NULL,
  source BIGINT NOT NULL,
  data TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX fuel_ledger_user ON fuel_ledger (user_id, id);

CREATE TABLE purchases (
  store_transaction TEXT PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users (id),
  product TEXT NOT NULL,
  coins BIGINT NOT NULL,
  ledger_id BIGINT NOT NULL,
  created_at BIGINT NOT NULL
);

CREATE TABLE rooms (
  id ID_PK,
  track BIGINT NOT NULL,
  max_players BIGINT NOT NULL,
  length BIGINT NOT NULL,
  countdown BIGINT NOT NULL,
  fuel_cost BIGINT NOT NULL,
  players BIGINT NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  race_start BIGINT NOT NULL DEFAULT 0,
  race_end BIGINT NOT NULL DEFAULT 0,
  finished BIGINT NOT NULL DEFAULT 0,
  CHECK (players >= 0 AND players <= max_players)
);
CREATE INDEX rooms_filling ON rooms (race_start, id);
CREATE INDEX rooms_due ON rooms (finished, race_end);

CREATE TABLE room_members (
  room_id BIGINT NOT NULL REFERENCES rooms (id),
  user_id BIGINT NOT NULL REFERENCES users (id),
  seat BIGINT NOT NULL,
  open BIGINT NOT NULL DEFAULT 1,
  best_ms BIGINT NOT NULL DEFAULT 0,
  best_at BIGINT NOT NULL DEFAULT 0,
  splits TEXT NOT NULL DEFAULT '[]',
  ghost TEXT NOT NULL DEFAULT '',
  result TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (room_id, user_id)
);
-- A player is in at most one open room; the database holds that even if a rule slips.
CREATE UNIQUE INDEX room_members_one_open ON room_members (user_id) WHERE open = 1;

CREATE TABLE server_settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql"},
    // Player keys: an account acts only with one of its keys. Only a digest of each
    // key is kept; a look-up by device or games-service id issues a fresh one and the
    // oldest beyond a few are dropped, so a player on several devices keeps working.
    {R"sql(
CREATE TABLE player_keys (
  id ID_PK,
  user_id BIGINT NOT NULL REFERENCES users (id),
  digest TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX player_keys_user ON player_keys (user_id, id);
)sql"},
    // The writing transaction of every time, which rank catch-ups read from:
    // PostgreSQL hands out seq at insert, not at commit (see rank_sync.h).
    // SQLite commits one writer at a time and needs nothing.
    {"", R"sql(
ALTER TABLE times ADD COLUMN xid BIGINT NOT NULL DEFAULT 0;
ALTER TABLE times ALTER COLUMN xid SET DEFAULT (pg_current_xact_id()::text::bigint);
CREATE INDEX times_xid ON times (xid);
)sql"},
    // Ranks, pages, records and record holders come from the rank index now;
    // two fewer indexes to keep up on every upload.
    {R"sql(
DROP INDEX IF EXISTS times_world;
DROP INDEX IF EXISTS times_national;
)sql"},
    // Trophy ranks and the multiplayer board come from the rank index too,
    // caught up from a log of every change to a player's counts (see
    // player_boards.h); board_seq is the player's newest change in it. The four
    // ranking indexes, a random page each on every upload that pays, go.
    {R"sql(
ALTER TABLE users ADD COLUMN board_seq BIGINT NOT NULL DEFAULT 0;
CREATE TABLE board_changes (
  seq ID_PK,
  user_id BIGINT NOT NULL,
  country BIGINT NOT NULL,
  trophy_total BIGINT NOT NULL,
  trophy_at BIGINT NOT NULL,
  points BIGINT NOT NULL,
  points_at BIGINT NOT NULL
);
DROP INDEX IF EXISTS users_trophies;
DROP INDEX IF EXISTS users_country_trophies;
DROP INDEX IF EXISTS users_points;
DROP INDEX IF EXISTS users_country_points;
)sql", R"sql(
ALTER TABLE board_changes ADD COLUMN xid BIGINT NOT NULL DEFAULT (pg_current_xact_id()::text::bigint);
CREATE INDEX board_changes_xid ON board_changes (xid);
)sql"},
    // The fingerprints of the laps on the boards, each filed under a few keys, so an
    // upload that copies one of them is found by key, not by reading every ghost.
    {R"sql(
CREATE TABLE lap_prints (
  id ID_PK,
  track BIGINT NOT NULL,
  print_key TEXT NOT NULL,
  user_id BIGINT NOT NULL REFERENCES users (id),
  line TEXT NOT NULL
);
CREATE INDEX lap_prints_key ON lap_prints (track, print_key);
)sql"},
    // A key belongs to whoever it was issued to: a device id, or the games-service proof
    // an account registered. Each holder has one key, replaced only by its own next
    // look-up. Keys from before have no holder and stay valid until the account's
    // holders replace them.
    {R"sql(
ALTER TABLE player_keys ADD COLUMN holder TEXT NOT NULL DEFAULT '';
CREATE INDEX player_keys_holder ON player_keys (user_id, holder);
CREATE TABLE games_service_proofs (
  user_id BIGINT PRIMARY KEY REFERENCES users (id),
  digest TEXT NOT NULL
);
)sql"},
    // A rewarded advert pays only against a view token the server issued when the
    // advert began, redeemed once (by its digest; the token itself is not kept).
    {R"sql(
CREATE TABLE advert_tokens (
  digest TEXT PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users (id),
  promo BIGINT NOT NULL,
  issued_ms BIGINT NOT NULL,
  used BIGINT NOT NULL DEFAULT 0
);
)sql"},
    // Players whose last race's entry fee the server refused: that race's time is not paid.
    {R"sql(
CREATE TABLE refused_entry_fees (
  user_id BIGINT PRIMARY KEY REFERENCES users (id),
  refused_at BIGINT NOT NULL
);
)sql"},
};

std::string ForDialect(std::string_view script, Dialect d) {
  std::string out(script);
  std::string_view id = d == Dialect::SQLite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                                             : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
  for (std::size_t at; (at = out.find("ID_PK")) != std::string::npos;) out.replace(at, 5, id);
  return out;
}

}  // namespace

int LatestSchemaVersion() { return static_cast<int>(kMigrations.size()); }

int Migrate(SqlDatabase& db) {
  int version = 0;
  db.Transact(true, [&](SqlTransaction& tx) {
    if (db.dialect() == Dialect::PostgreSQL) {
      // Two processes starting at once: the second waits here, then sees the
      // first one's versions and has nothing left to do.
      tx.Query("SELECT pg_advisory_xact_lock(72657)");
    }
    db.ExecScript(tx,
                  "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, applied_at BIGINT NOT NULL)");
    Rows r = tx.Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    version = static_cast<int>(r.at(0).Int(0));
    auto now = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
    for (int v = version + 1; v <= LatestSchemaVersion(); ++v) {
      const Migration& m = kMigrations[v - 1];
      if (!m.both.empty()) db.ExecScript(tx, ForDialect(m.both, db.dialect()));
      if (!m.postgres.empty() && db.dialect() == Dialect::PostgreSQL) db.ExecScript(tx, ForDialect(m.postgres, db.dialect()));
      tx.Query("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
               {static_cast<std::int64_t>(v), static_cast<std::int64_t>(now)});
      version = v;
    }
  });
  return version;
}

}  // namespace Redirar::Server::Store
