#pragma once
// Helpers for tests that talk to the local HTTPS test server.
#include <chrono>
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

}  // namespace Redirar::Testing
