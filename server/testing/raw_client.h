// Clients that speak raw TCP and TLS to the real server, so that they can misbehave:
// trickle bytes, split a request across records, pipeline, hang up mid-request.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <optional>
#include <string>

namespace Redirar::Server::Testing {

// A TCP connection to the loopback server from `from` (any 127/8 address is this
// machine); -1 when it cannot connect.
int Dial(int port, const char* from = "127.0.0.1");

// Whether the server closed the socket (or reset it) within `within`.
bool ClosedWithin(int fd, std::chrono::milliseconds within);

struct RawReply {
  int status = 0;
  std::string head;  // the status line and the header, as sent
  std::string body;
  // A header's value ("" when absent); the name in any case.
  std::string Header(const std::string& name) const;
};

// A TLS client that offers exactly the given suites (all, and TLS 1.3, by default).
class TlsClient {
 public:
  TlsClient(int port, const std::string& tls12_suites = "", bool tls13 = true, const char* from = "127.0.0.1");
  ~TlsClient();
  TlsClient(const TlsClient&) = delete;
  TlsClient& operator=(const TlsClient&) = delete;

  bool ok() const { return ok_; }
  // One TLS record per 16 KiB (one for a short text); false when the connection is gone.
  bool Write(const std::string& s);
  // The next reply whole (Content-Length framing), or nothing when none comes in time.
  std::optional<RawReply> Read(std::chrono::milliseconds within = std::chrono::milliseconds(3000));
  // The next reply's status code, or 0 when none comes within `within`.
  int Status(std::chrono::milliseconds within = std::chrono::milliseconds(3000));
  // True when the server ends the connection within `within` with nothing more sent.
  bool EndsQuietly(std::chrono::milliseconds within);
  // Nothing more arrives, and the connection stays open, for `within`.
  bool StaysQuiet(std::chrono::milliseconds within);
  // Sends the TLS close and stops writing, as a client that gives up.
  void HangUp();
  int fd() const { return fd_; }

 private:
  // Appends what arrives before `until`; false at the end of the connection or the deadline.
  bool Receive(std::chrono::steady_clock::time_point until);

  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  int fd_ = -1;
  bool ok_ = false;
  bool ended_ = false;
  std::string in_;
};

}  // namespace Redirar::Server::Testing
