// The server's connections, kept apart from its route handlers.
//
// Every connection is asynchronous on a few I/O threads (one per core); no thread
// ever waits on a socket. A connection is a chain of steps on one I/O thread:
//
//   accept ─> TLS handshake ─> read until RequestReader has a whole request
//                                   │                 ^
//                                   v                 │ (kept alive)
//                handler pool, or the I/O thread itself: route, answer ─> write the reply
//
// Only a whole request reaches the route table, so a client that trickles its header
// or body holds a buffer and nothing else. Routes that may wait on the store run on
// the bounded handler pool (`workers` threads); those the owner marks as never
// touching it (see RunsInline) run on the connection's I/O thread, since the trip
// to the pool and back costs more than they do. Deadlines: the TLS
// handshake and the first request's first byte within `handshake` of the accept; the
// next request's first byte within `idle` of the last reply; from a request's first
// byte, the whole request within `request`, and again its reply. Each client address
// may hold `per_address` connections and the server `total`; one over either cap is
// closed at accept. Sockets have TCP_NODELAY, so small replies on a kept-alive
// connection do not wait for the peer's delayed acknowledgement.
//
// Refusals and request bodies. A request is read whole, body included, before any
// refusal is decided, so a request refused by the route table (401, 429, 503, ...)
// leaves nothing behind and its connection carries on with the next request. Two
// refusals come from here, before the route table: a body over `max_body_bytes`
// (declared, or counted as chunks arrive) is 413 at the byte that crosses the cap,
// and framing that is not HTTP/1.x is 400. The rest of such a request is never read,
// so nothing on the connection can be trusted as a request any more: the reply says
// "Connection: close", the server stops writing and throws away what still comes for
// a moment (closing at once would reset the connection under the reply), then closes.
//
// TLS offers only forward-secret AEAD suites: ECDHE with AES-GCM or ChaCha20-Poly1305
// on TLS 1.2, and TLS 1.3 (whose suites all are).
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include "http/request_reader.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Redirar::Server::Http {

struct ConnectionLimits {
  std::chrono::milliseconds handshake{5000};
  std::chrono::milliseconds idle{5000};
  std::chrono::milliseconds request{10000};
  int per_address = 32;  // 0: no cap (behind a proxy that caps for us)
  int total = 10000;
  int workers = 16;
  std::size_t max_body_bytes = 2 * 1024 * 1024;
  int requests_per_connection = 1000;
};

// A TLS context that offers only forward-secret AEAD suites; throws with the reason
// when the certificate chain or the key cannot be loaded or do not match.
SSL_CTX* MakeTlsContext(const std::string& cert_chain_file, const std::string& key_file);

// The route table (the httplib::Server registration calls) with our own connections
// underneath; httplib only parses the whole request we hand it and routes it.
class ConnectionServer : public httplib::Server {
 public:
  // A refusal this layer makes itself (400, 413): the reply to fill and the route
  // name for the log line and the metrics.
  using Refused = std::function<void(const char* route, httplib::Response& reply)>;

  // `tls` (owned; nullptr for plain HTTP) and the limits are fixed for the server's life.
  ConnectionServer(SSL_CTX* tls, ConnectionLimits limits, Refused refused);
  ~ConnectionServer() override;
  ConnectionServer(const ConnectionServer&) = delete;
  ConnectionServer& operator=(const ConnectionServer&) = delete;

  // Binds the port, alone unless `reuse_port`; an empty string, or why it cannot.
  std::string Listen(const std::string& host, int port, bool reuse_port);
  // The bound port (the one the kernel chose for port 0); 0 before Listen.
  int Port() const;
  // Which whole requests are answered on their I/O thread: only ones whose route,
  // refusal included, can never wait on the store. Set before Run; none by default.
  void set_runs_inline(std::function<bool(const BeastRequest&)> test) { runs_inline_ = std::move(test); }
  bool RunsInline(const BeastRequest& request) const;
  // Serves until Stop; every connection is closed when it returns.
  void Run();
  // Safe from a signal handler: only marks the server to stop within a tenth of a second.
  void Stop() { stop_requested_ = true; }

  // The route table's answer to one whole request (`close`: the reply says so).
  std::string Answer(const std::string& plain_request, const std::string& address, int port, bool close,
                     bool& closed);
  // A refusal of this layer, whole, ending with "Connection: close".
  std::string Refusal(int status, const char* route);

  const ConnectionLimits& limits() const { return limits_; }
  // Counts the connection in; false when its address or the server is at its cap.
  bool Admit(const std::string& address);
  void Release(const std::string& address);

  struct Io;

 private:
  ConnectionLimits limits_;
  Refused refused_;
  std::function<bool(const BeastRequest&)> runs_inline_;
  std::atomic<bool> stop_requested_{false};
  std::mutex mutex_;
  std::unordered_map<std::string, int> per_address_;
  int open_ = 0;
  std::unique_ptr<Io> io_;  // last: its connections count themselves out of the above
};

}  // namespace Redirar::Server::Http
