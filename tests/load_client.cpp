/*
 * Plays one simulated player's session as a fixed chain of HTTP requests and records which writes
 * the server confirmed. PlaySession builds a Session for the player and runs Play, which creates
 * the account first, because later requests carry the id and key from that reply. Every request
 * goes through Call, which picks the server, retries and times. A step that fails after the
 * account exists is left unrecorded and the session goes on. Each Session belongs to one thread,
 * while LoadStats is shared by them all and guards its latencies with a mutex.
 */
#include "load_client.h"

#include <algorithm>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "testing/lap_ghost.h"

namespace Redirar::Tests {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

class Session {
 public:
  // Keeps references to the options and the statistics, so both must outlive the session.
  Session(int n, const LoadOptions& o, LoadStats& s) : n_(n), o_(o), stats_(s) {}

  // One request; nullopt when no server replied within the attempts.
  std::optional<std::pair<int, json>> Call(const std::string& route, const std::string& method, const std::string& path,
                                           const json& body = nullptr) {
    // Any reply ends the loop, even a 5xx; only a missing one is retried. The lost attempt may
    // still have been booked, so the store can hold more than was acknowledged, but should not
    // hold less.
    for (int attempt = 0; attempt < o_.request_attempts; ++attempt) {
      // next_ moves on with each attempt, so with two servers a retry goes to the other one.
      // Without a front the server list must not be empty, as its size is the divisor.
      auto client = o_.front ? o_.front() : o_.servers[static_cast<std::size_t>(next_++ % o_.servers.size())]->Client();
      client->set_read_timeout(20, 0);
      httplib::Headers headers;
      if (!key_.empty()) headers.emplace("X-Player-Key", key_);
      auto start = Clock::now();
      httplib::Result r = method == "GET"      ? client->Get(path.c_str(), headers)
                          : method == "DELETE" ? client->Delete(path.c_str(), headers)
                                               : client->Post(path.c_str(), headers, body.dump(), "application/json");
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      // The missing result is tested first because the status can only be read from a reply.
      // Without a front, a 502 counts as a server error instead.
      if (!r || (o_.front && (r->status == 502 || r->status == 504))) {
        ++stats_.no_reply;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        continue;
      }
      // Times the answered attempt alone, without earlier attempts or the pauses between them.
      stats_.Add(route, ms);
      if (r->status >= 500) ++stats_.server_errors;
      // With exceptions off, a body that is not JSON gives a discarded value instead of throwing,
      // so callers check the status before reading fields.
      return std::make_pair(r->status, json::parse(r->body, nullptr, false));
    }
    return std::nullopt;
  }

  bool Late() const { return Clock::now() > o_.deadline; }

  Acknowledged Play() {
    Acknowledged ack;
    std::string nick = fmt::format("load{}", n_);
    auto created = Call("POST /users/devices", "POST", "/users/devices",
                        {{"gid", ""}, {"device_id", "dev-" + nick}, {"nickname", nick}, {"country", std::to_string(1 + n_ % 5)},
                         {"profile", ""}, {"unlocked_tracks", {1}}});
    // Integer division keeps the hundreds, so 200 and 201 both give 2. On failure the user stays
    // 0, which marks a session without an account.
    if (!created || created->first / 100 != 2) return ack;
    ack.user = created->second["id"].get<std::int64_t>();
    key_ = created->second["key"].get<std::string>();
    std::string user = std::to_string(ack.user);
    // The colons and the plus are percent-encoded; a bare plus in a query may be read as a space.
    Call("GET /intros/{}", "GET", "/intros/" + user + "?date=2024-05-04T18%3A30%3A00%2B02%3A00");
    Call("POST /fuels/inits", "POST", "/fuels/inits", {{"user", ack.user}});
    // A slow lap, then a faster one: trophies and coins twice, the best kept.
    for (std::int64_t ms : {68000 - n_ % 1000, 54000 - n_ % 1000}) {
      if (Late()) return ack;
      Fuel(ack, 6, -1);
      const Server::Testing::Lap lap = Server::Testing::MakeLap(1, ms);
      auto r = Call("POST /finishedraces", "POST", "/finishedraces",
                    {{"user", ack.user}, {"track", 1}, {"time", ms}, {"split_times", lap.splits},
                     {"trophies", json::array()}, {"coins", json::array()}, {"ghost", lap.ghost}});
      // 0 means no lap yet, so the first accepted time is taken as it is. Player 7 posts 67993,
      // then 53993, and keeps 53993.
      if (r && r->first == 201) ack.best_ms = ack.best_ms ? std::min(ack.best_ms, ms) : ms;
    }
    auto bought = Call("POST /transactions", "POST", "/transactions",
                       {{"user", ack.user}, {"value", -100}, {"type", "decal"}, {"data", {{"decal", 8}}}});
    ack.decal = bought && bought->first == 201;
    Fuel(ack, 2, 2);
    auto free = Call("POST /transactions/freecoins", "POST", "/transactions/freecoins",
                     {{"user", ack.user}, {"datetime", "2024-05-04T18:30:00+02:00"}});
    if (free && free->first == 201) ++ack.free_coins;
    Call("GET /leaderboards/{}", "GET", "/leaderboards/1?offset=0&limit=20&country=");
    if (!Late()) Room(ack);
    return ack;
  }

 private:
  void Fuel(Acknowledged& ack, int source, int amount) {
    auto r = Call("POST /fuels", "POST", "/fuels", {{"user", ack.user}, {"source", source}, {"amount", amount}});
    if (r && r->first == 201) ++ack.fuel_changes;
  }

  // Finds a room, waits for its start, drives, posts the time and waits for the results. The room
  // is recorded only when the results arrive; leaving earlier keeps it 0.
  void Room(Acknowledged& ack) {
    std::string user = std::to_string(ack.user);
    auto found = Call("GET /rooms/find", "GET", "/rooms/find?user_id=" + user);
    if (!found || found->first / 100 != 2) return;
    std::string room = std::to_string(found->second["id"].get<std::int64_t>());
    // Holds the last good state of the room: a failed poll leaves it as it was and the loop asks
    // again.
    json r = found->second;
    while (r["race_start_time"].get<std::int64_t>() == 0) {
      if (Late()) {
        // Past the deadline with no start set, the player leaves the room instead of holding a
        // place in it.
        Call("DELETE /rooms/{}/users/{}", "DELETE", "/rooms/" + room + "/users/" + user);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      auto tick = Call("GET /rooms/{}", "GET", "/rooms/" + room);
      if (tick && tick->first == 200) r = tick->second;
    }
    auto wait_for = [&](std::int64_t server_at) {
      // Both times come from the same server reply, so the client's own clock does not matter.
      // With now at 100 and the start at 101 it sleeps one second.
      std::int64_t lead = server_at - r["now"].get<std::int64_t>();
      if (lead > 0) std::this_thread::sleep_for(std::chrono::seconds(lead));
    };
    wait_for(r["race_start_time"].get<std::int64_t>());
    // A lap as long as a real one can be, posted once it could have been driven.
    std::int64_t ms = kRoomLapMs + n_ % 2000;
    // Player 1500 has a lap of 76500 ms and posts after 76.8 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms + 300));
    const Server::Testing::Lap lap = Server::Testing::MakeLap(r["track"].get<std::int64_t>(), ms);
    auto posted = Call("POST /rooms/{}/racetimes", "POST", "/rooms/" + room + "/racetimes",
                       {{"user", ack.user}, {"time", ms}, {"split_times", lap.splits}, {"ghost", lap.ghost}});
    ack.room_time = posted && posted->first / 100 == 2;
    Call("GET /rooms/{}/racetimes", "GET", "/rooms/" + room + "/racetimes");
    wait_for(r["race_end_time"].get<std::int64_t>());
    // The results may not be ready at once, so it asks up to 20 times, half a second apart.
    for (int i = 0; i < 20; ++i) {
      auto done = Call("GET /rooms/{}/finish", "GET", "/rooms/" + room + "/finish?user_id=" + user);
      if (done && done->first / 100 == 2) {
        ack.room = std::stoll(room);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }

  int n_;
  std::string key_;  // the player's key, from its account record
  const LoadOptions& o_;
  LoadStats& stats_;
  std::uint64_t next_ = 0;
};

}  // namespace

void LoadStats::Add(const std::string& route, double ms) {
  std::lock_guard lock(mutex);
  latency_ms[route].push_back(ms);
}

std::size_t LoadStats::Requests() {
  std::lock_guard lock(mutex);
  std::size_t n = 0;
  for (auto& [route, v] : latency_ms) n += v.size();
  return n;
}

std::string LoadStats::Table(double seconds) {
  // Requests takes the same mutex, which is not recursive, so it has to run before the lock below
  // or the call would deadlock.
  std::size_t total = Requests();
  std::lock_guard lock(mutex);
  std::string out = fmt::format("{} requests in {:.1f} s: {:.0f} requests/s\n", total, seconds, total / seconds);
  out += fmt::format("{:<32} {:>7} {:>9} {:>9}\n", "route", "count", "p50 ms", "p99 ms");
  for (auto& [route, v] : latency_ms) {
    std::sort(v.begin(), v.end());
    // Picks the value at rank q times the count, capped at the last index: of 50 values, p50 is
    // index 25 and p99 index 49. A route is only entered together with a value, so v is never
    // empty.
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))]; };
    out += fmt::format("{:<32} {:>7} {:>9.1f} {:>9.1f}\n", route, v.size(), at(0.50), at(0.99));
  }
  return out;
}

// The arguments change places here; both are 64-bit integers, so the compiler would not notice a
// mix-up.
std::string GhostOf(std::int64_t ms, std::int64_t track) { return Server::Testing::LapGhost(track, ms); }

Acknowledged PlaySession(int n, const LoadOptions& options, LoadStats& stats) {
  return Session(n, options, stats).Play();
}

}  // namespace Redirar::Tests
