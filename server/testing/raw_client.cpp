/*
 * Talks to a server over loopback sockets, raw or through OpenSSL. The TlsClient constructor dials
 * and finishes the handshake while the socket still blocks, then makes it non-blocking, which the
 * poll-and-retry loops in Write and Receive depend on. Decrypted bytes gather in in_; Read cuts
 * whole replies off its front, while EndsQuietly and StaysQuiet also require it to be empty, so
 * expected replies must be read first. Each wait counts down to one fixed deadline, so trickled
 * bytes cannot prolong it.
 */
#include "testing/raw_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace Redirar::Server::Testing {

using Clock = std::chrono::steady_clock;

namespace {

int MillisecondsUntil(Clock::time_point until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  // A deadline already past gives 0, so poll looks once and returns; a negative timeout would make
  // it wait for ever. The cap of 1 << 30 ms keeps the value within int.
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

bool WaitFor(int fd, short events, Clock::time_point until) {
  pollfd p{fd, events, 0};
  return poll(&p, 1, MillisecondsUntil(until)) > 0;
}

}  // namespace

int Dial(int port, const char* from) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from, &local.sin_addr);
  // The port in local stays 0, so the kernel picks a free one and only the source address is
  // fixed.
  bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  // As the game's client: a request split across writes goes out at once.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool ClosedWithin(int fd, std::chrono::milliseconds within) {
  const auto until = Clock::now() + within;
  char buf[4096];
  for (;;) {
    if (!WaitFor(fd, POLLIN, until)) return false;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return true;  // a TLS alert or a reply may come first; the close is what counts
  }
}

std::string RawReply::Header(const std::string& name) const {
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos && at + 2 < head.size()) {
    std::size_t end = head.find("\r\n", at + 2);
    std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
    std::size_t colon = line.find(':');
    // The colon must sit exactly where the name ends, so a longer header that merely begins with
    // the name is passed over. For "Content-Length: 5" both sides are 14.
    if (colon == name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0) {
      std::size_t v = line.find_first_not_of(' ', colon + 1);
      return v == std::string::npos ? "" : line.substr(v);
    }
    at = end;
  }
  return "";
}

TlsClient::TlsClient(int port, const std::string& tls12_suites, bool tls13, const char* from) {
  ctx_ = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_security_level(ctx_, 0);  // let it offer the weak suites the server must refuse
  if (!tls13) SSL_CTX_set_max_proto_version(ctx_, TLS1_2_VERSION);
  if (!tls12_suites.empty()) SSL_CTX_set_cipher_list(ctx_, tls12_suites.c_str());
  fd_ = Dial(port, from);
  ssl_ = SSL_new(ctx_);
  SSL_set_fd(ssl_, fd_);
  ok_ = fd_ >= 0 && SSL_connect(ssl_) == 1;
  ERR_clear_error();
  // From here on no call may block: a read that meets only a session ticket must
  // come back rather than wait for data that the server will never send.
  if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

TlsClient::~TlsClient() {
  SSL_free(ssl_);
  SSL_CTX_free(ctx_);
  if (fd_ >= 0) close(fd_);
}

bool TlsClient::Write(const std::string& s) {
  const auto until = Clock::now() + std::chrono::seconds(10);
  std::size_t done = 0;
  while (done < s.size()) {
    // 40000 bytes go out as 16384, 16384 and 7232. When OpenSSL asks to wait, done has not moved,
    // so the retry repeats the same pointer and length, as SSL_write requires.
    int n = SSL_write(ssl_, s.data() + done, static_cast<int>(std::min<std::size_t>(s.size() - done, 16384)));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    int e = SSL_get_error(ssl_, n);
    ERR_clear_error();
    if (!(e == SSL_ERROR_WANT_WRITE   ? WaitFor(fd_, POLLOUT, until)
          : e == SSL_ERROR_WANT_READ ? WaitFor(fd_, POLLIN, until)
                                     : false))
      return false;
  }
  return true;
}

bool TlsClient::Receive(Clock::time_point until) {
  for (;;) {
    if (ended_) return false;
    char buf[16384];
    int n = SSL_read(ssl_, buf, sizeof buf);
    if (n > 0) {
      in_.append(buf, static_cast<std::size_t>(n));
      return true;
    }
    int e = SSL_get_error(ssl_, n);
    ERR_clear_error();
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      if (!WaitFor(fd_, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, until)) return false;
      continue;
    }
    // A clean TLS close and a broken connection both land here. The flag stays set, so later calls
    // return at once, and it tells an ended connection from a missed deadline.
    ended_ = true;
    return false;
  }
}

// Bytes leave in_ only once a reply is complete: after a timeout the partial reply stays and a
// later call resumes it, and pipelined replies that arrived together come out one per call.
std::optional<RawReply> TlsClient::Read(std::chrono::milliseconds within) {
  const auto until = Clock::now() + within;
  std::size_t end;
  while ((end = in_.find("\r\n\r\n")) == std::string::npos)
    if (!Receive(until)) return std::nullopt;
  RawReply r;
  r.head = in_.substr(0, end);
  if (r.head.rfind("HTTP/1.", 0) != 0 || r.head.size() < 12) return std::nullopt;
  // In "HTTP/1.1 200 OK" the code starts at offset 9, and the 12 characters demanded above cover
  // its three digits.
  r.status = std::atoi(r.head.c_str() + 9);
  const std::string length = r.Header("Content-Length");
  const std::size_t size = length.empty() ? 0 : std::stoul(length);
  while (in_.size() < end + 4 + size)
    if (!Receive(until)) return std::nullopt;
  r.body = in_.substr(end + 4, size);
  in_.erase(0, end + 4 + size);
  return r;
}

int TlsClient::Status(std::chrono::milliseconds within) {
  auto r = Read(within);
  return r ? r->status : 0;
}

bool TlsClient::EndsQuietly(std::chrono::milliseconds within) {
  const auto until = Clock::now() + within;
  while (Receive(until)) {
  }
  return ended_ && in_.empty();
}

bool TlsClient::StaysQuiet(std::chrono::milliseconds within) {
  const auto until = Clock::now() + within;
  while (Receive(until)) {
  }
  return !ended_ && in_.empty();
}

void TlsClient::HangUp() {
  // SHUT_WR closes only the sending half, so what the server does next can still be received.
  SSL_shutdown(ssl_);
  shutdown(fd_, SHUT_WR);
}

}  // namespace Redirar::Server::Testing
