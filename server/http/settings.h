// How an operator configures the server: command-line flags, a config file
// (--config, INI/TOML key = value) and REDIRAR_SERVER_* environment variables,
// in that order of precedence. The API password is only ever read from a file,
// so it never appears in a process list or a shell history.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "domain/game.h"

namespace Redirar::Server::Http {

// What `redirar-server admin ...` was asked to do.
struct AdminCommand {
  std::string name;  // promo-add | promo-end | player | grant-coins | grant-fuel | grant-trophies
  std::int64_t id = 0;
  std::int64_t amount = 0;
  std::array<std::int64_t, 4> trophies{};  // bronze .. platinum, for grant-trophies
  std::string reason;
  std::string title, body, target, image;
  std::int64_t duration_ms = 5000, after_ms = 30000, starts = 0, ends = 0;
};

struct Settings {
  std::string command = "serve";  // serve | migrate | maintenance | admin
  std::string maintenance_switch;  // on | off, for `maintenance`
  AdminCommand admin;
  std::string listen = "127.0.0.1:8443";
  std::string store = "sqlite:redirar-server.db";
  std::string tls_cert;
  std::string tls_key;
  std::string api_user;
  std::string api_password_file;
  std::string api_password;  // read from api_password_file; never logged
  std::string game_version;
  std::string content;
  std::string tracks;  // the track files laps are checked against; empty: <content>/tracks
  bool insecure_http = false;
  // Let other processes bind the same port (the kernel then shares connections
  // between them, and so between their stores): only for servers on one store.
  bool reuse_port = false;
  std::string bind_host;  // the address to bind: the listen host, or for plain HTTP the loopback address it resolved to
  std::size_t max_body_bytes = 2 * 1024 * 1024;
  int threads = 0;  // workers; 0: four per core, at least 16
  double handshake_timeout = 5;  // seconds from accept to the TLS handshake and the first request's first byte
  double idle_timeout = 5;       // seconds a kept-alive connection may wait for its next request
  double request_timeout = 10;   // seconds from a request's first byte to its reply
  int max_connections_per_address = 32;  // 0: no cap (behind a proxy that limits clients itself)
  int max_connections = 10000;
  int store_connections = 8;
  // How old, at most, the ranks a PostgreSQL read gives may be, in milliseconds: other
  // processes' times reach this one's index within it (0: every read catches up first).
  int rank_staleness_ms = 50;
  bool maintenance = false;  // answer 503 whatever the store's switch says
  // Accept requests that act for a player without the player's key, for games
  // released before keys; a wrong key is refused all the same.
  bool accept_keyless = false;
  // A failure drill: while this file exists, uploads of finished races answer 500 and
  // change nothing, so a game's retry can be watched against the real server.
  std::string fail_uploads_while;
  double rate_limit = 50;     // requests per second per client address; 0 for none
  int rate_burst = 200;
  bool web_pages = true;      // the public leaderboard pages under /boards
  int web_cache_seconds = 10;
  std::string test_store_package = "org.redirar.game";
  std::string test_store_key_file;
  std::string test_store_key;  // read from test_store_key_file; never logged
  std::string room_places = "25/300/3,15/200/2,5/100/1,-5/50/0";
  std::string room_dnf = "-10/0/0";
  std::vector<int> daily_bonus{100, 200, 300, 400, 500};
  Domain::Rules rules;

  std::string host() const;
  int port() const;
};

// Declares every option on app, bound to s.
void AddOptions(CLI::App& app, Settings& s);

// Parses argv (throws CLI::ParseError, which the caller hands to app.exit) and
// checks the result; returns the reason when the settings cannot serve.
std::optional<std::string> Finish(Settings& s);

// The numeric addresses a host name or address literal stands for (empty: it does not resolve).
using Resolver = std::function<std::vector<std::string>(const std::string& host)>;
std::vector<std::string> ResolveHost(const std::string& host);

// Whether every address `host` stands for is a loopback address (and there is one);
// a name is resolved, so "localhost" counts only where it really means this machine.
bool IsLoopback(const std::string& host, const Resolver& resolve = ResolveHost);

}  // namespace Redirar::Server::Http
