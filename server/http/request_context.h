// What the request log line and the metrics need to know about the request a
// thread is serving: the route it matched (never its path, which can carry a
// device id), the player it named, when it started, and whether the store failed.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Redirar::Server::Http {

struct RequestContext {
  const char* route = "unmatched";
  std::int64_t player = 0;
  std::chrono::steady_clock::time_point start{};
  bool store_error = false;
};

// The context of the request this thread serves; the handler pool serves one request
// per thread at a time, from the routing handler to the log line.
RequestContext& CurrentRequest();

inline std::int64_t NotePlayer(std::int64_t id) {
  CurrentRequest().player = id;
  return id;
}

}  // namespace Redirar::Server::Http
