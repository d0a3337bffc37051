// The real redirar-server binary on a loopback port over TLS, for the
// integration and reliability tests: a certificate for 127.0.0.1, the API
// password and the test store's key are made once per test binary.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Redirar::Server::Testing {

struct TestSecrets {
  TestSecrets();
  ~TestSecrets();
  std::filesystem::path dir, cert, key, password, store_key;
  static constexpr const char* kPassword = "it-password";
  static constexpr const char* kStoreKey = "it-test-store-key";
  static constexpr const char* kPackage = "org.redirar.test";
};
TestSecrets& Secrets();

class ServerProcess {
 public:
  // Starts `binary serve` on the store with the content directory and waits
  // until /healthz answers. Extra arguments come last and win; one the defaults
  // already set ("--game-version", "1.4") replaces the default's value.
  // `tracks` false leaves out --tracks, for measuring a build from before it.
  ServerProcess(const std::string& binary, const std::string& store_url, const std::string& content_dir,
                std::vector<std::string> extra = {}, bool tracks = true);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::unique_ptr<httplib::SSLClient> Client(const std::string& password = TestSecrets::kPassword) const;
  int port() const { return port_; }
  // SIGKILL: no shutdown at all, as a crash or an out-of-memory kill.
  void Kill();
  // Starts the process again on the same port after Kill.
  void Restart();
  // Everything it wrote to stderr (its log) so far.
  std::string Log() const;

 private:
  void Start();
  std::vector<std::string> args_;
  std::filesystem::path log_;
  int port_;
  pid_t pid_ = 0;
};

// A free loopback port.
int FreePort();

// Runs `binary args...` to the end; returns its exit code and puts its stdout in `out`.
int RunCommand(const std::string& binary, const std::vector<std::string>& args, std::string* out = nullptr);

}  // namespace Redirar::Server::Testing
