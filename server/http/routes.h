// Every endpoint the game calls. Each handler has the same shape: read and check
// the path, query and body; call the game rule; write the reply. Refusals
// become their status with {"error": reason}; a store failure becomes 503.
#pragma once

#include <httplib.h>

#include "domain/game.h"

namespace Redirar::Server::Http {

void AddRoutes(httplib::Server& server, Domain::Game& game);

// A JSON error body; the one shape every refusal has.
std::string ErrorBody(const std::string& reason);

}  // namespace Redirar::Server::Http
