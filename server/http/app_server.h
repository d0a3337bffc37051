// The listening server: TLS (or loopback-only plain HTTP), the Basic check in
// front of every route but /healthz, the body size cap, JSON bodies on every
// error, one log line per request without credentials or payloads.
#pragma once

#include <httplib.h>

#include <memory>

#include "domain/game.h"
#include "http/basic_auth.h"
#include "http/settings.h"

namespace Redirar::Server::Http {

class AppServer {
 public:
  AppServer(const Settings& settings, Domain::Game& game, Store::Store& store);
  // Binds and serves until Stop; returns false (after logging why) when binding fails.
  bool Run();
  void Stop();

 private:
  const Settings& settings_;
  BasicAuth auth_;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace Redirar::Server::Http
