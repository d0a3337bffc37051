#pragma once
// Helpers for tests that talk to the local HTTPS test server.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "api/api.h"
#include "api/https_test_server.h"

namespace Redirar::Testing {

inline constexpr const char* kTestUser = "redirar-game";
inline constexpr const char* kTestPassword = "pa:ss word";

inline ApiSettings SettingsFor(int port, const std::string& caFile) {
  ApiSettings settings;
  settings.server = {"https://127.0.0.1", static_cast<std::uint32_t>(port), "Test"};
  settings.User = kTestUser;
  settings.Password = kTestPassword;
  settings.CaFile = caFile;
  return settings;
}

inline ApiSettings SettingsFor(const HttpsTestServer& server) { return SettingsFor(server.port(), server.caFile()); }

// Pumps as a frame loop would until nothing is in flight; a test that hangs fails instead.
inline void Drain(Api& api, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  api.Pump();
  while (api.InFlight() > 0) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("requests still in flight");
    api.Wait(std::chrono::milliseconds(20));
    api.Pump();
  }
}

// Runs `frame` (one frame of the game) until `done` holds or `seconds` of wall time pass,
// waiting on the network between frames while a request is in flight.
inline bool RunFramesUntil(const std::function<void()>& frame, const std::function<bool()>& done, double seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    frame();
    if (Api::GetInstance().InFlight() > 0) Api::GetInstance().Wait(std::chrono::milliseconds(5));
  }
  return done();
}

// Sends a request and runs frames until its reply comes; an empty reply when none came.
// The reply lives on its own, so one that arrives after the wait gave up lands nowhere.
inline Response AskWhileRunning(const std::function<void()>& frame, const std::function<void(Api::Callback)>& send,
                                double seconds = 20) {
  auto reply = std::make_shared<std::optional<Response>>();
  send([reply](const Response& r) { *reply = r; });
  RunFramesUntil(frame, [&] { return reply->has_value(); }, seconds);
  return reply->value_or(Response{});
}

}  // namespace Redirar::Testing
