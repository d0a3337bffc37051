#pragma once
// HTTPS requests over libcurl's multi interface, driven by the game's frame loop.
//
// Start() only queues a transfer; Pump(), called once per frame on the main thread,
// lets curl move every transfer as far as it can without blocking and then runs the
// completion of each finished one, exactly once, on that same thread. Any number of
// transfers may be in flight; they share curl's connection cache, so requests to the
// server reuse one TLS connection where they can.
//
// TLS is always verified (peer and host name) against the configured CA file, or the
// system's trust store when none is set. Only https is spoken and redirects are not
// followed: the Authorization header must never be carried to another address.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Redirar {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  enum class Method { Get, Post, Delete };
  Method method = Method::Get;
  std::string url;
  HttpHeaders headers;
  std::optional<std::string> body;  // sent for Post
};

// What curl learned about one transfer.
struct HttpResult {
  bool transferred = false;  // the transfer completed without a transport error
  std::string errorText;     // the transport's error, empty when transferred
  std::string statusLine;    // the final reply's status line ("HTTP/1.1 200 OK"), empty when none came
  long responseCode = 0;     // curl's numeric reply status, 0 when no reply came
  std::string body;          // the reply text received
};

struct TransportSettings {
  std::string caFile;  // PEM bundle of trusted CAs; empty for the system's trust store
  // A transfer that moves no byte for this long fails, so that every completion runs
  // even when a connection silently dies. It is not a time limit on slow replies.
  std::chrono::seconds stallTimeout{60};
  // Connections kept open to the server at once; further requests queue inside curl.
  // The server serves each open connection with a thread of its own, so one client
  // holding dozens would starve the other players.
  long maxConnectionsPerHost = 6;
  // Replies past this size fail instead of filling memory.
  std::size_t maxReplyBytes = 32u << 20;
};

class HttpTransport {
 public:
  using Completion = std::function<void(HttpResult)>;

  explicit HttpTransport(TransportSettings settings = {});
  // Transfers still in flight are dropped without their completions: the objects they
  // would call back into are being torn down with the process.
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  void Start(HttpRequest request, Completion completion);
  // Advances every transfer without blocking and runs the completions of finished ones.
  void Pump();
  // Blocks until some transfer has work or `timeout` passes. For tools and tests that
  // have no frame loop; the game itself never waits.
  void Wait(std::chrono::milliseconds timeout);
  std::size_t InFlight() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Redirar
