// `redirar-server admin ...` and `redirar-server maintenance on|off`: what an
// operator does to a running installation, straight on its store. Each prints
// its outcome as JSON on stdout and returns the process's exit code.
#pragma once

#include "domain/game.h"
#include "http/settings.h"

namespace Redirar::Server {

int RunAdmin(const Http::AdminCommand& command, Domain::Game& game, Store::Store& store);
int RunMaintenance(const std::string& state, Store::Store& store);

}  // namespace Redirar::Server
