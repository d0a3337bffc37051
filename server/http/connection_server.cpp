/*
 * Moves each connection between three states: parked (in parked_ and deadlines_, armed in epoll),
 * queued in ready_, or held by the one worker that took it. process_and_close_socket creates and
 * parks it, WaitingRoom queues it when bytes arrive or drops it when late, and Work hands it to
 * Serve, which parks or drops it again. mutex_ guards these tables and the counters; the thread
 * holding a connection does its socket and TLS work without that lock. owned_ keeps the object
 * alive throughout, so the other containers hold plain pointers.
 */
#include "http/connection_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace Redirar::Server::Http {

using Clock = std::chrono::steady_clock;

namespace {

// Both flags belong to the request this thread is serving. Serve clears them before each request
// and reads them after it, so they must be set on the serving thread.
thread_local bool close_after_reply = false;
thread_local bool over_limit = false;

// httplib's accept loop hands each socket to its task queue; ours only parks it, so
// it runs at once on the accepting thread.
class ParkAtOnce : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

// Rounds down to whole milliseconds and gives 0 once the deadline has passed. The upper clamp
// keeps a far deadline within int.
int MillisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// Waits until the socket is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    int ms = MillisecondsUntil(deadline);
    if (ms <= 0) return false;
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, ms);
    // An error or hang-up also counts as ready; the read or write that follows then reports it.
    if (n > 0) return true;
    if (n == 0) return false;
    // After a signal the loop works out the time left afresh, so interruptions cannot stretch the
    // deadline.
    if (errno != EINTR) return false;
  }
}

// Returns an empty text on failure, which process_and_close_socket treats as a reason to refuse.
// The numeric flags keep name lookups off the accepting thread.
std::string NumericAddress(const sockaddr_storage& a, socklen_t len, int* port) {
  char host[NI_MAXHOST] = "", serv[NI_MAXSERV] = "";
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&a), len, host, sizeof host, serv, sizeof serv,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "";
  if (port) *port = std::atoi(serv);
  return host;
}

}  // namespace

class Connection {
 public:
  int fd = -1;
  SSL* ssl = nullptr;
  std::string address;
  int port = 0;
  bool handshaken = false;
  bool registered = false;  // known to epoll
  // Set once at accept and never moved, so a slow handshake cannot earn more time.
  Clock::time_point handshake_deadline;
  int requests = 0;
  std::string buffer;  // bytes read ahead of the request reader
  std::size_t offset = 0;

  // Bytes already taken off the socket are invisible to poll and epoll, including those held
  // inside OpenSSL. Parking without this check could leave a complete request waiting until its
  // idle deadline.
  bool HasBuffered() const { return offset < buffer.size() || (ssl && (SSL_pending(ssl) > 0 || SSL_has_pending(ssl))); }
};

namespace {

// One request's view of its connection: reads and writes end at the request's
// deadline, and reading stops at the request's byte budget.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(Connection& c, Clock::time_point deadline, std::size_t budget)
      : c_(c), deadline_(deadline), budget_(budget) {}

  bool is_readable() const override { return c_.HasBuffered() || WaitFor(c_.fd, POLLIN, deadline_); }
  bool is_writable() const override { return WaitFor(c_.fd, POLLOUT, deadline_); }

  // Serves from the connection's buffer and refills it only when it is used up, so bytes of a
  // following request stay there for the next stream.
  ssize_t read(char* ptr, size_t size) override {
    if (c_.offset == c_.buffer.size()) {
      ssize_t got = Fill();
      if (got <= 0) return got;
    }
    std::size_t n = std::min(size, c_.buffer.size() - c_.offset);
    // Counts bytes handed out, not bytes received, so a following request in the same buffer is
    // not charged to this one. With a budget of 100 and 90 consumed, a read of 20 fails whole and
    // hands out nothing.
    if (consumed_ + n > budget_) {
      over_limit = true;
      return -1;
    }
    std::copy_n(c_.buffer.data() + c_.offset, n, ptr);
    c_.offset += n;
    consumed_ += n;
    return static_cast<ssize_t>(n);
  }

  // Returns only when everything is written or with -1; a partial write just moves `done` forward.
  ssize_t write(const char* ptr, size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      if (c_.ssl) {
        int n = SSL_write(c_.ssl, ptr + done, static_cast<int>(std::min<std::size_t>(size - done, 1 << 30)));
        if (n > 0) {
          done += static_cast<std::size_t>(n);
          continue;
        }
        int e = SSL_get_error(c_.ssl, n);
        // TLS may need to read before it can go on writing, so the wait follows what OpenSSL asks
        // for and not the direction of the call.
        if (!(e == SSL_ERROR_WANT_WRITE ? WaitFor(c_.fd, POLLOUT, deadline_)
              : e == SSL_ERROR_WANT_READ ? WaitFor(c_.fd, POLLIN, deadline_)
                                         : false))
          return -1;
      } else {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE.
        ssize_t n = send(c_.fd, ptr + done, size - done, MSG_NOSIGNAL);
        if (n > 0) {
          done += static_cast<std::size_t>(n);
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(c_.fd, POLLOUT, deadline_))) return -1;
      }
    }
    return static_cast<ssize_t>(done);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = c_.address;
    port = c_.port;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (getsockname(c_.fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) ip = NumericAddress(a, len, &port);
  }
  socket_t socket() const override { return c_.fd; }

 private:
  // Reads what the connection has into its buffer: >0 bytes, 0 at its end, -1 on
  // an error or at the deadline.
  ssize_t Fill() {
    // 16 KB is the most plaintext one TLS record can carry, so a single read can take a full
    // record.
    c_.buffer.resize(16 * 1024);
    c_.offset = 0;
    for (;;) {
      ssize_t n;
      if (c_.ssl) {
        int r = SSL_read(c_.ssl, c_.buffer.data(), static_cast<int>(c_.buffer.size()));
        if (r > 0) {
          n = r;
        } else {
          int e = SSL_get_error(c_.ssl, r);
          if (e == SSL_ERROR_ZERO_RETURN) n = 0;
          else if (e == SSL_ERROR_WANT_READ && WaitFor(c_.fd, POLLIN, deadline_)) continue;
          else if (e == SSL_ERROR_WANT_WRITE && WaitFor(c_.fd, POLLOUT, deadline_)) continue;
          else n = -1;
        }
      } else {
        n = recv(c_.fd, c_.buffer.data(), c_.buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(c_.fd, POLLIN, deadline_)) continue;
      }
      // Shrinks to what arrived; on end or error the buffer becomes empty with offset 0, so
      // HasBuffered does not report stale bytes.
      c_.buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      return n;
    }
  }

  Connection& c_;
  Clock::time_point deadline_;
  std::size_t budget_;
  std::size_t consumed_ = 0;
};

}  // namespace

// The caller owns the returned context; a ConnectionServer given it frees it in its destructor.
SSL_CTX* MakeTlsContext(const std::string& cert_chain_file, const std::string& key_file) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) throw std::runtime_error("cannot make a TLS context");
  auto fail = [&](const char* why) {
    SSL_CTX_free(ctx);
    ERR_clear_error();
    throw std::runtime_error(why);
  };
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  // Partial writes let SSL_write return after some of the data, which ConnectionStream::write
  // counts before it sends the rest.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // TLS 1.2: ephemeral ECDH only (forward secrecy), AEAD only (no CBC, no SHA-1 MACs).
  if (SSL_CTX_set_cipher_list(ctx,
                              "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                              "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                              "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305") != 1)
    fail("cannot set the TLS cipher suites");
  // The last check catches a key that does not belong to the certificate at startup, before any
  // client connects.
  if (SSL_CTX_use_certificate_chain_file(ctx, cert_chain_file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, key_file.c_str(), SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1)
    fail("cannot load the TLS certificate or key");
  return ctx;
}

ConnectionServer::ConnectionServer(SSL_CTX* tls, ConnectionLimits limits) : tls_(tls), limits_(limits) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_ < 0 || wake_ < 0) throw std::runtime_error("cannot make the connection waiting room");
  epoll_event ev{};
  ev.events = EPOLLIN;
  // A null pointer marks the wake-up event, since the other entries carry their Connection.
  ev.data.ptr = nullptr;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
  new_task_queue = [] { return new ParkAtOnce; };
  // The threads start last because they use the epoll descriptor and the tables straight away.
  waiting_room_ = std::thread([this] { WaitingRoom(); });
  for (int i = 0; i < std::max(1, limits_.workers); ++i) workers_.emplace_back([this] { Work(); });
}

// The threads must be joined before the descriptors they use are closed, and the connections' SSL
// objects go before the context.
ConnectionServer::~ConnectionServer() {
  Shutdown();
  close(epoll_);
  close(wake_);
  if (tls_) SSL_CTX_free(tls_);
}

void ConnectionServer::WidenBacklog() {
  // Calling listen again on a listening socket only changes its backlog. A failure is logged and
  // the server goes on with the old one.
  if (::listen(svr_sock_, SOMAXCONN) != 0) spdlog::warn("cannot widen the listening backlog");
}

void ConnectionServer::CloseAfterReply() { close_after_reply = true; }
bool ConnectionServer::OverLimit() { return over_limit; }

// Workers finish the request they hold before they exit, so this can take as long as that request
// may. A repeated call, such as the destructor's after an explicit one, returns early once the
// waiting room is joined.
void ConnectionServer::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !waiting_room_.joinable()) return;
    stopping_ = true;
  }
  ready_cv_.notify_all();
  std::uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) < 0) spdlog::warn("cannot wake the connection waiting room");
  if (waiting_room_.joinable()) waiting_room_.join();
  for (auto& w : workers_)
    if (w.joinable()) w.join();
  // With the threads gone nobody holds a connection, so whatever is left, parked or queued, can be
  // freed here.
  std::lock_guard lock(mutex_);
  while (!owned_.empty()) DropLocked(owned_.begin()->first);
}

// Runs on the accepting thread. Despite its name it closes the socket only on refusal; otherwise
// the connection outlives the call.
bool ConnectionServer::process_and_close_socket(socket_t sock) {
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  int port = 0;
  std::string address =
      getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &len) == 0 ? NumericAddress(peer, len, &port) : "";
  auto c = std::make_unique<Connection>();
  c->fd = sock;
  c->address = address;
  c->port = port;
  c->handshake_deadline = Clock::now() + limits_.handshake;
  int one = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Without non-blocking mode a read, write or handshake step could block past its deadline,
  // because the waits are done by WaitFor and epoll.
  fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
  Connection* raw = c.get();
  {
    std::lock_guard lock(mutex_);
    // The lookup creates a zero entry for a new address, which a refusal must remove again or
    // refused addresses would pile up. With a cap of 32, the 33rd connection finds `mine` at 32
    // and is closed.
    int& mine = per_address_[address];
    if (stopping_ || address.empty() || open_ >= limits_.total ||
        (limits_.per_address > 0 && mine >= limits_.per_address)) {
      if (mine == 0) per_address_.erase(address);
      close(sock);
      return false;
    }
    ++mine;
    ++open_;
    if (tls_) {
      c->ssl = SSL_new(tls_);
      SSL_set_fd(c->ssl, sock);
      SSL_set_accept_state(c->ssl);
    }
    // Must come before Park, which may drop the connection at once and finds it through owned_.
    owned_.emplace(raw, std::move(c));
  }
  Park(raw, raw->handshake_deadline);
  return true;
}

// Once this returns, another thread may already be serving or freeing the connection, so callers
// must not touch it again.
void ConnectionServer::Park(Connection* c, Clock::time_point deadline) {
  std::lock_guard lock(mutex_);
  if (stopping_) {
    DropLocked(c);
    return;
  }
  // Several connections can share a deadline, so the iterator is kept to remove exactly this one
  // later.
  parked_[c] = deadlines_.emplace(deadline, c);
  epoll_event ev{};
  // One-shot: after one event the socket stays silent until it is parked again, so no second event
  // can queue a connection that a worker holds.
  ev.events = EPOLLIN | EPOLLONESHOT;
  ev.data.ptr = c;
  // Bytes that arrived just before this call are still reported, so none are missed between the
  // last poll and parking. The lock makes the waiting room see the parked_ entry before it handles
  // such an event.
  if (epoll_ctl(epoll_, c->registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c->fd, &ev) != 0) {
    deadlines_.erase(parked_[c]);
    parked_.erase(c);
    DropLocked(c);
    return;
  }
  c->registered = true;
}

void ConnectionServer::Linger(Connection* c) {
  // The client may still be sending the body we refused; closing now would reset the
  // connection under our reply before it reads it. So stop writing, and read and
  // throw away what still comes, for a moment and up to a few megabytes.
  shutdown(c->fd, SHUT_WR);
  const auto until = Clock::now() + std::min<std::chrono::milliseconds>(limits_.request, std::chrono::seconds(2));
  std::size_t left = 8u << 20;
  char sink[16 * 1024];
  while (left > 0 && WaitFor(c->fd, POLLIN, until)) {
    // Reads the raw socket even under TLS, since the bytes are thrown away and need no decrypting.
    ssize_t n = recv(c->fd, sink, sizeof sink, 0);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
    if (n > 0) left -= std::min(left, static_cast<std::size_t>(n));
  }
  Drop(c);
}

void ConnectionServer::Drop(Connection* c) {
  std::lock_guard lock(mutex_);
  DropLocked(c);
}

// The caller holds mutex_. Works for a parked or an unparked connection, and erasing from owned_
// comes last because it frees `c`.
void ConnectionServer::DropLocked(Connection* c) {
  if (auto p = parked_.find(c); p != parked_.end()) {
    deadlines_.erase(p->second);
    parked_.erase(p);
  }
  if (c->registered) epoll_ctl(epoll_, EPOLL_CTL_DEL, c->fd, nullptr);
  if (c->ssl) {
    // Sends the TLS closing notice without waiting for the peer's answer; before a finished
    // handshake there is no session to close.
    if (c->handshaken) SSL_shutdown(c->ssl);
    SSL_free(c->ssl);
  }
  close(c->fd);
  if (auto a = per_address_.find(c->address); a != per_address_.end() && --a->second <= 0) per_address_.erase(a);
  --open_;
  owned_.erase(c);
}

void ConnectionServer::WaitingRoom() {
  std::vector<epoll_event> events(256);
  for (;;) {
    int timeout = 200;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // The added millisecond makes up for rounding down: with 0.6 ms left the wait is 1 ms
      // instead of a busy loop at 0. Park does not wake this thread, so a nearer deadline set
      // during a wait is noticed up to 200 ms late.
      if (!deadlines_.empty()) timeout = std::min(timeout, MillisecondsUntil(deadlines_.begin()->first) + 1);
    }
    int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeout);
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // Events are handled before deadlines, so a connection whose bytes arrive in the same round as
    // its deadline still reaches a worker.
    for (int i = 0; i < n; ++i) {
      auto* c = static_cast<Connection*>(events[static_cast<std::size_t>(i)].data.ptr);
      if (!c) continue;  // the wake-up
      auto p = parked_.find(c);
      if (p == parked_.end()) continue;
      deadlines_.erase(p->second);
      parked_.erase(p);
      ready_.push_back(c);
    }
    if (n > 0) ready_cv_.notify_all();
    // A connection past its deadline is closed without ever taking a worker.
    const auto now = Clock::now();
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) DropLocked(deadlines_.begin()->second);
  }
}

void ConnectionServer::Work() {
  for (;;) {
    Connection* c = nullptr;
    {
      std::unique_lock lock(mutex_);
      ready_cv_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
      // Stopping wins over queued work; Shutdown frees what is left in the queue.
      if (stopping_) return;
      c = ready_.front();
      ready_.pop_front();
    }
    Serve(c);
  }
}

// Each way out parks, lingers or drops the connection and returns at once, because this thread no
// longer owns it afterwards.
void ConnectionServer::Serve(Connection* c) {
  if (c->ssl && !c->handshaken) {
    for (;;) {
      int r = SSL_do_handshake(c->ssl);
      if (r == 1) break;
      int e = SSL_get_error(c->ssl, r);
      // Waiting for the client's next handshake bytes happens in the waiting room, so a slow
      // handshake holds no worker.
      if (e == SSL_ERROR_WANT_READ) return Park(c, c->handshake_deadline);
      if (e == SSL_ERROR_WANT_WRITE && WaitFor(c->fd, POLLOUT, c->handshake_deadline)) continue;
      // OpenSSL's error queue belongs to the thread, so leftovers could be mistaken for an error
      // of the next connection served here.
      ERR_clear_error();
      return Drop(c);
    }
    c->handshaken = true;
  }
  for (;;) {
    if (!c->HasBuffered()) {
      // A zero timeout only asks whether bytes are there now; right after a handshake the request
      // may still be on its way.
      pollfd p{c->fd, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0)
        return Park(c, c->requests == 0 ? c->handshake_deadline : Clock::now() + limits_.idle);
    }
    close_after_reply = false;
    over_limit = false;
    ConnectionStream stream(*c, Clock::now() + limits_.request, limits_.max_request_bytes);
    // With a limit of 1000, the request that starts with `requests` at 999 is the last.
    bool last = c->requests + 1 >= limits_.requests_per_connection;
    bool closed = false;
    bool ok = process_request(stream, last, closed, nullptr);
    ++c->requests;
    bool stop;
    {
      std::lock_guard lock(mutex_);
      stop = stopping_;
    }
    // Tested before the plain drop, so a refused request gets the lingering close even when it
    // also ended in failure.
    if (close_after_reply || over_limit) return Linger(c);
    if (!ok || closed || last || stop) return Drop(c);
    // A request sent ahead is served in the next round with a fresh deadline and byte budget.
    if (!c->HasBuffered()) return Park(c, Clock::now() + limits_.idle);
  }
}

}  // namespace Redirar::Server::Http
