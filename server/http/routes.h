// Every endpoint the game calls. Each handler has the same shape: read and check
// the path, query and body; call the game rule; write the reply. Refusals
// become their status with {"error": reason}; a store failure becomes 503.
#pragma once

#include <httplib.h>

#include <string>

#include "domain/game.h"

namespace Redirar::Server::Http {

// Requests that act for a player carry the player's key in this header, beside the
// game's Basic credentials; public reads (boards, positions, ghosts, rooms) do not.
inline constexpr const char* kPlayerKeyHeader = "X-Player-Key";
// The games service's proof of its player (the desktop's: its per-installation secret).
inline constexpr const char* kGamesServiceProofHeader = "X-Games-Service-Proof";

struct RouteOptions {
  bool accept_keyless = false;  // see Settings::accept_keyless
  std::string fail_uploads_while;  // see Settings::fail_uploads_while
};

void AddRoutes(httplib::Server& server, Domain::Game& game, RouteOptions options = {});

// A JSON error body; the one shape every refusal has.
std::string ErrorBody(const std::string& reason);

}  // namespace Redirar::Server::Http
