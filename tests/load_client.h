// A simulated player for the reliability tests: one session the way the game
// plays it (account, intro, fuel set-up, races with ghosts, an unlock, fuel
// spent and refilled, free coins, a multiplayer room from search to results)
// against a set of server processes, one request at a time, each to the next
// process in turn. Every reply is timed by route; every acknowledged write is
// remembered so that a test can look for it in the store afterwards.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testing/server_process.h"

namespace Redirar::Tests {

struct LoadStats {
  std::mutex mutex;
  std::map<std::string, std::vector<double>> latency_ms;  // by route
  std::atomic<int> server_errors{0};                       // replies 500..599
  std::atomic<int> no_reply{0};                            // connection failures
  void Add(const std::string& route, double ms);
  // requests/s over `seconds`, then p50 and p99 per route.
  std::string Table(double seconds);
  std::size_t Requests();
};

// What the server acknowledged to one player (2xx replies of writes).
struct Acknowledged {
  std::int64_t user = 0;
  std::int64_t best_ms = 0;  // best acknowledged race time on track 1
  bool decal = false;        // decal 8 bought
  int free_coins = 0;        // free-coins claims booked
  int fuel_changes = 0;      // "fuels" replies 201
  std::int64_t room = 0;     // room whose results came back
  bool room_time = false;    // the server took the time raced in it
};

struct LoadOptions {
  std::vector<const Server::Testing::ServerProcess*> servers;
  // When set, every request goes through this front (nginx) instead, and its
  // gateway errors (502, 504: no process answered) count as no reply.
  std::function<std::unique_ptr<httplib::SSLClient>()> front;
  std::chrono::steady_clock::time_point deadline;  // no new step starts after this
  int request_attempts = 1;                       // >1: retry a request that got no reply
};

// Plays one session as player `n`; returns what was acknowledged.
Acknowledged PlaySession(int n, const LoadOptions& options, LoadStats& stats);

// A ghost file of a lap that ends at `ms`, as Base64.
// A lap of `ms` on the track with this id that the server accepts.
std::string GhostOf(std::int64_t ms, std::int64_t track);
// The shortest room lap the load drives: one a car can drive on any of the tracks the
// server's test catalogue opens, the slowest of which (track 3) has its platinum at 73.3 s.
inline constexpr std::int64_t kRoomLapMs = 75000;

}  // namespace Redirar::Tests
