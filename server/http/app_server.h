// The listening server: TLS (or loopback-only plain HTTP) over ConnectionServer's
// connection handling (which refuses a body over the cap before it is read); in
// front of every route but /healthz the per-address rate limit, the Basic check
// (which the public leaderboard pages skip) and the maintenance switch; JSON bodies
// on every error, one structured log line per request without credentials or
// payloads, /metrics.
#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "domain/game.h"
#include "http/basic_auth.h"
#include "http/connection_server.h"
#include "http/metrics.h"
#include "http/rate_limit.h"
#include "http/settings.h"
#include "web/board_pages.h"

namespace Redirar::Server::Http {

class AppServer {
 public:
  AppServer(const Settings& settings, Domain::Game& game, Store::Store& store);
  // Binds and serves until Stop; returns false (after logging why) when binding fails.
  bool Run();
  void Stop();

 private:
  // The store's switch, read at most once a second: every process on the store follows it.
  bool InMaintenance();
  // Whether InMaintenance will answer without reading the store.
  bool MaintenanceKnown();
  // The request log line and the metrics of the request this thread answered.
  void Log(int status);

  const Settings& settings_;
  Store::Store& store_;
  BasicAuth auth_;
  Metrics metrics_;
  RateLimiter limiter_;
  std::mutex maintenance_mutex_;
  std::chrono::steady_clock::time_point maintenance_read_{};
  std::atomic<bool> maintenance_{false};
  std::unique_ptr<Web::BoardPages> pages_;  // null when the pages are switched off
  std::unique_ptr<ConnectionServer> server_;
};

}  // namespace Redirar::Server::Http
