#include "http/connection_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/beast/http/status.hpp>
#include <openssl/err.h>
#include <spdlog/spdlog.h>
#include <sched.h>
#include <sys/socket.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "http/connection.h"
#include "http/handler_pool.h"

namespace Redirar::Server::Http {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// One whole request for httplib to parse and route, and the reply it writes.
class MemoryStream : public httplib::Stream {
 public:
  MemoryStream(const std::string& in, const std::string& address, int port) : in_(in), address_(address), port_(port) {}

  bool is_readable() const override { return offset_ < in_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    std::size_t n = std::min(size, in_.size() - offset_);
    std::copy_n(in_.data() + offset_, n, ptr);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = address_;
    port = port_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip.clear();
    port = 0;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

  std::string Take() { return std::move(out_); }

 private:
  const std::string& in_;
  std::size_t offset_ = 0;
  const std::string& address_;
  int port_;
  std::string out_;
};

// The cores this process may run on (a container's or taskset's share, not the machine's).
unsigned Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Runs `context` until it stops or runs out of work. While a reply is due from the
// handler pool, the thread polls for a moment instead of sleeping: a store route is
// often quicker than the two context switches of going to sleep and being woken.
void RunIoThread(net::io_context& context) {
  constexpr std::chrono::microseconds kSpin{50};
  while (context.run_one() > 0) {
    if (AwaitingPool() == 0) continue;
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (AwaitingPool() > 0 && !context.stopped() && std::chrono::steady_clock::now() < until) context.poll();
  }
}

}  // namespace

// One io_context, and one thread, per core: a connection lives on one of them for its
// whole life, so its steps need no strand, and a ready socket wakes only its own thread.
struct ConnectionServer::Io {
  explicit Io(SSL_CTX* tls, int workers)
      : handlers(workers) {
    if (tls) this->tls.emplace(tls);
    for (unsigned i = 0; i < Cores(); ++i) contexts.push_back(std::make_unique<net::io_context>(1));
    acceptor.emplace(*contexts.front());
    stop_check.emplace(*contexts.front());
    accept_pause.emplace(*contexts.front());
  }
  void Stop() {
    for (auto& c : contexts) c->stop();
  }
  std::optional<net::ssl::context> tls;  // before the connections that use it
  std::vector<std::unique_ptr<net::io_context>> contexts;
  HandlerPool handlers;
  std::optional<tcp::acceptor> acceptor;
  std::optional<net::steady_timer> stop_check;
  std::optional<net::steady_timer> accept_pause;
  std::size_t next = 0;  // the context of the next connection
};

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
  // TLS 1.2: ephemeral ECDH only (forward secrecy), AEAD only (no CBC, no SHA-1 MACs).
  if (SSL_CTX_set_cipher_list(ctx,
                              "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                              "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                              "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305") != 1)
    fail("cannot set the TLS cipher suites");
  if (SSL_CTX_use_certificate_chain_file(ctx, cert_chain_file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, key_file.c_str(), SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1)
    fail("cannot load the TLS certificate or key");
  return ctx;
}

ConnectionServer::ConnectionServer(SSL_CTX* tls, ConnectionLimits limits, Refused refused)
    : limits_(limits), refused_(std::move(refused)), io_(std::make_unique<Io>(tls, limits.workers)) {}

ConnectionServer::~ConnectionServer() {
  io_->Stop();
  io_->handlers.Join();
}

std::string ConnectionServer::Listen(const std::string& host, int port, bool reuse_port) {
  boost::system::error_code ec;
  auto address = net::ip::make_address(host, ec);
  if (ec) {
    tcp::resolver resolver(*io_->contexts.front());
    auto found = resolver.resolve(host, std::to_string(port), ec);
    if (ec || found.empty()) return "cannot resolve " + host + (ec ? ": " + ec.message() : "");
    address = found.begin()->endpoint().address();
  }
  const tcp::endpoint at(address, static_cast<unsigned short>(port));
  auto& a = *io_->acceptor;
  a.open(at.protocol(), ec);
  // SO_REUSEADDR only lets a restart bind past connections still in TIME_WAIT; it
  // never lets a second live server take the port.
  if (!ec) a.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec && reuse_port) {
    int one = 1;
    if (setsockopt(a.native_handle(), SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0)
      ec = boost::system::error_code(errno, boost::system::system_category());
  }
  if (!ec) a.bind(at, ec);
  if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    a.close();
    return ec.message();
  }
  return "";
}

int ConnectionServer::Port() const {
  boost::system::error_code ec;
  auto at = io_->acceptor->local_endpoint(ec);
  return ec ? 0 : at.port();
}

bool ConnectionServer::RunsInline(const BeastRequest& request) const { return runs_inline_ && runs_inline_(request); }

bool ConnectionServer::Admit(const std::string& address) {
  std::lock_guard lock(mutex_);
  int& mine = per_address_[address];
  if (address.empty() || open_ >= limits_.total || (limits_.per_address > 0 && mine >= limits_.per_address)) {
    if (mine == 0) per_address_.erase(address);
    return false;
  }
  ++mine;
  ++open_;
  return true;
}

void ConnectionServer::Release(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (auto a = per_address_.find(address); a != per_address_.end() && --a->second <= 0) per_address_.erase(a);
  --open_;
}

void ConnectionServer::Run() {
  auto& io = *io_;
  std::function<void()> accept = [this, &io, &accept] {
    auto& context = *io.contexts[io.next++ % io.contexts.size()];
    io.acceptor->async_accept(context, [this, &io, &accept](boost::system::error_code ec, tcp::socket socket) {
      if (ec == net::error::operation_aborted) return;
      if (!ec) {
        boost::system::error_code peer_ec;
        auto peer = socket.remote_endpoint(peer_ec);
        std::string address = peer_ec ? "" : peer.address().to_string();
        if (Admit(address)) {
          ServeConnection(*this, io.handlers, std::move(socket), io.tls ? &*io.tls : nullptr, std::move(address),
                          peer.port());
        }
      } else {
        // Out of descriptors, most likely: the socket stays in the backlog, and the next
        // try waits a moment so that the loop does not spin while none are free.
        spdlog::warn("cannot accept a connection: {}", ec.message());
        io.accept_pause->expires_after(std::chrono::milliseconds(50));
        return io.accept_pause->async_wait([&accept](boost::system::error_code) { accept(); });
      }
      accept();
    });
  };
  std::function<void()> watch = [this, &io, &watch] {
    io.stop_check->expires_after(std::chrono::milliseconds(100));
    io.stop_check->async_wait([this, &io, &watch](boost::system::error_code) {
      if (!stop_requested_) return watch();
      boost::system::error_code ignored;
      io.acceptor->close(ignored);
      io.Stop();
    });
  };
  accept();
  watch();
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < io.contexts.size(); ++i) {
    // A context with no connection yet must not run out of work and return.
    threads.emplace_back([&io, i] {
      auto guard = net::make_work_guard(*io.contexts[i]);
      RunIoThread(*io.contexts[i]);
    });
  }
  RunIoThread(*io.contexts.front());
  for (auto& t : threads) t.join();
  io.handlers.Join();
}

std::string ConnectionServer::Answer(const std::string& plain_request, const std::string& address, int port,
                                     bool close, bool& closed) {
  MemoryStream stream(plain_request, address, port);
  closed = false;
  bool ok = process_request(stream, close, closed, nullptr);
  std::string reply = stream.Take();
  // httplib writes nothing for a request line or header it cannot parse.
  if (reply.empty()) {
    closed = true;
    return Refusal(400, "bad request");
  }
  if (!ok) closed = true;
  return reply;
}

std::string ConnectionServer::Refusal(int status, const char* route) {
  httplib::Response res;
  res.status = status;
  refused_(route, res);
  std::string out = "HTTP/1.1 " + std::to_string(status) + " ";
  auto reason = boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
  out.append(reason.data(), reason.size());
  out += "\r\n";
  for (const auto& [name, value] : res.headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + std::to_string(res.body.size()) + "\r\nConnection: close\r\n\r\n";
  out += res.body;
  return out;
}

}  // namespace Redirar::Server::Http
