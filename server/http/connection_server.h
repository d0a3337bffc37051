// The server's connections, kept apart from its workers.
//
// httplib on its own gives every accepted connection a worker thread until the
// connection ends, so a handful of sockets that never send a byte (or a keep-alive
// client that goes quiet) hold every worker and stall the server. Here a connection
// only holds a worker while a request is actually being read, handled and answered:
//
//   accept ──> waiting room ──(bytes arrive)──> worker: TLS handshake step, or one
//                  ^                            request read, routed and answered
//                  └────────(kept alive)──────────┘
//
// The waiting room is one thread over epoll. Every parked connection has a
// deadline: the TLS handshake and the first request's first byte must come within
// `handshake` of the accept, and the next request within `idle` of the last reply;
// a connection past its deadline is closed without ever reaching a worker. Once a
// request's first byte is in, the whole request must be read and answered within
// `request`, so a client that trickles its header or body holds its worker for no
// longer than that. Each client address may hold `per_address` connections and the
// server `total`; a connection over either cap is closed at accept. Sockets have
// TCP_NODELAY, so small replies on a kept-alive connection do not wait for the
// peer's delayed acknowledgement.
//
// Request bodies: httplib refuses a declared Content-Length over its payload limit,
// but reads a chunked body whole. The stream counts every byte of a request, so a
// request (header and chunked framing included) that runs past `max_request_bytes`
// fails at that byte; its reply is 413 (see OverLimit) and the connection closes.
//
// TLS offers only forward-secret AEAD suites: ECDHE with AES-GCM or ChaCha20-Poly1305
// on TLS 1.2, and TLS 1.3 (whose suites all are).
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Redirar::Server::Http {

struct ConnectionLimits {
  std::chrono::milliseconds handshake{5000};
  std::chrono::milliseconds idle{5000};
  std::chrono::milliseconds request{10000};
  int per_address = 32;  // 0: no cap (behind a proxy that caps for us)
  int total = 10000;
  int workers = 16;
  std::size_t max_request_bytes = 2 * 1024 * 1024 + 64 * 1024;
  int requests_per_connection = 1000;
};

// A TLS context that offers only forward-secret AEAD suites; throws with the reason
// when the certificate chain or the key cannot be loaded or do not match.
SSL_CTX* MakeTlsContext(const std::string& cert_chain_file, const std::string& key_file);

class Connection;

class ConnectionServer : public httplib::Server {
 public:
  // `tls` (owned; nullptr for plain HTTP) and the limits are fixed for the server's life.
  ConnectionServer(SSL_CTX* tls, ConnectionLimits limits);
  ~ConnectionServer() override;
  ConnectionServer(const ConnectionServer&) = delete;
  ConnectionServer& operator=(const ConnectionServer&) = delete;

  // Closes every connection and joins the threads; listen() must have returned.
  void Shutdown();
  // httplib listens with a backlog of five, so a burst of connections is dropped by the
  // kernel before the accept loop sees it; call after bind_to_port.
  void WidenBacklog();

  // For the handler of the request this thread serves: close the connection after
  // its reply (a refused body that was never read must not be taken for a request).
  static void CloseAfterReply();
  // Whether the request this thread serves ran past max_request_bytes.
  static bool OverLimit();

 private:
  bool process_and_close_socket(socket_t sock) override;

  void Park(Connection* c, std::chrono::steady_clock::time_point deadline);
  void Drop(Connection* c);
  void DropLocked(Connection* c);
  // Drop after a refused request whose body may still be on its way.
  void Linger(Connection* c);
  void WaitingRoom();
  void Work();
  // One step of a connection: a handshake step or requests until it must wait.
  void Serve(Connection* c);

  SSL_CTX* tls_;
  ConnectionLimits limits_;
  int epoll_ = -1;
  int wake_ = -1;  // eventfd that ends the waiting room's wait

  std::mutex mutex_;
  std::condition_variable ready_cv_;
  bool stopping_ = false;
  std::multimap<std::chrono::steady_clock::time_point, Connection*> deadlines_;
  std::unordered_map<Connection*, std::multimap<std::chrono::steady_clock::time_point, Connection*>::iterator> parked_;
  std::deque<Connection*> ready_;
  std::unordered_map<std::string, int> per_address_;
  int open_ = 0;
  std::unordered_map<Connection*, std::unique_ptr<Connection>> owned_;  // every open connection

  std::thread waiting_room_;
  std::vector<std::thread> workers_;
};

}  // namespace Redirar::Server::Http
