// Which requests the server answers on their connection's I/O thread: those whose
// reply, refusal included, is decided without the store. Everything else goes to
// the bounded handler pool, so that a slow store can hold up only the pool.
//
// On the I/O thread: /metrics (counters in memory), the refusals of wrong or
// missing credentials (401, or 429 when the address is over its rate), and the
// public pages' fixed files and redirect, which the maintenance check would read
// the store for unless its state was read lately. /healthz is not among them: it
// asks the store whether it answers.
#pragma once

#include <string_view>

namespace Redirar::Server::Http {

struct InlineFacts {
  bool pages = false;              // the public leaderboard pages are served
  bool credentials_ok = false;     // the request's Basic credentials are the game's
  bool maintenance_known = false;  // the maintenance check will not read the store
};

// `target` is the request target, query included.
bool AnsweredWithoutStore(std::string_view target, const InlineFacts& facts);

}  // namespace Redirar::Server::Http
