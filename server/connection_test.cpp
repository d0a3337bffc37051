// How the real server treats connections: silent, slow and idle clients, a cap per
// client address, bodies over the cap (declared or chunked), and the TLS suites it
// offers. Clients here speak raw TCP and TLS so that they can misbehave.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "http/settings.h"
#include "store/test_database.h"
#include "testing/server_process.h"

namespace Redirar::Server {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kContent = std::string(REDIRAR_TEST_SOURCE_DIR) + "/testdata";

// A TCP connection to the server from `from` (any 127/8 address is this machine).
int Dial(int port, const char* from = "127.0.0.1") {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from, &local.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Whether the server closed the socket (or reset it) within `within`.
bool ClosedWithin(int fd, std::chrono::milliseconds within) {
  const auto until = Clock::now() + within;
  char buf[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return true;  // a TLS alert or a reply may come first; the close is what counts
  }
}

// A TLS client that offers exactly the given suites.
class TlsClient {
 public:
  TlsClient(int port, const std::string& tls12_suites, bool tls13) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_security_level(ctx_, 0);  // let it offer the weak suites the server must refuse
    if (!tls13) SSL_CTX_set_max_proto_version(ctx_, TLS1_2_VERSION);
    if (!tls12_suites.empty()) SSL_CTX_set_cipher_list(ctx_, tls12_suites.c_str());
    fd_ = Dial(port);
    ssl_ = SSL_new(ctx_);
    SSL_set_fd(ssl_, fd_);
    ok_ = SSL_connect(ssl_) == 1;
    ERR_clear_error();
  }
  ~TlsClient() {
    SSL_free(ssl_);
    SSL_CTX_free(ctx_);
    close(fd_);
  }
  bool ok() const { return ok_; }
  void Write(const std::string& s) { SSL_write(ssl_, s.data(), static_cast<int>(s.size())); }
  // The reply's status code, or 0 when none comes within `within`.
  int Status(std::chrono::milliseconds within = 3000ms) {
    std::string got;
    const auto until = Clock::now() + within;
    char buf[4096];
    while (got.find("\r\n") == std::string::npos) {
      int n = SSL_read(ssl_, buf, sizeof buf);
      if (n > 0) {
        got.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (SSL_get_error(ssl_, n) != SSL_ERROR_WANT_READ || Clock::now() > until) return 0;
    }
    return got.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(got.substr(9, 3)) : 0;
  }
  int fd() const { return fd_; }

 private:
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  int fd_ = -1;
  bool ok_ = false;
};

const char* kAuth = "Authorization: Basic Z2FtZTppdC1wYXNzd29yZA==\r\n";  // game:it-password

class ConnectionTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> extra) {
    db_ = Store::TestDatabase::Create(Store::TestDatabase::Kind::SQLite);
    extra.insert(extra.end(), {"--rate-limit", "0"});
    server_ = std::make_unique<Testing::ServerProcess>(REDIRAR_SERVER_BINARY, db_->url(), kContent, extra);
  }
  std::unique_ptr<Store::TestDatabase> db_;
  std::unique_ptr<Testing::ServerProcess> server_;
};

TEST_F(ConnectionTest, IdleSocketsHoldNoWorkerAndOneAddressHoldsOnlyItsShare) {
  Start({"--threads", "2", "--max-connections-per-address", "4"});
  std::vector<int> idle;
  // Far more silent sockets than workers, from many addresses.
  for (int i = 2; i < 40; ++i) idle.push_back(Dial(server_->port(), ("127.0.0." + std::to_string(i)).c_str()));
  for (int i = 0; i < 4; ++i) idle.push_back(Dial(server_->port()));
  int over = Dial(server_->port());
  EXPECT_TRUE(ClosedWithin(over, 1000ms)) << "a fifth connection from one address is closed at once";
  auto client = server_->Client();
  client->set_connection_timeout(2, 0);
  client->set_read_timeout(2, 0);
  // The real client comes from an address of its own.
  client->set_interface("127.0.0.99");
  auto r = client->Get("/healthz");
  ASSERT_TRUE(r) << "the server is stalled by " << idle.size() << " idle sockets";
  EXPECT_EQ(r->status, 200);
  for (int fd : idle) close(fd);
  close(over);
}

TEST_F(ConnectionTest, SilentSlowAndIdleClientsAreCutOff) {
  Start({"--handshake-timeout", "0.5", "--request-timeout", "1", "--idle-timeout", "0.5"});
  int silent = Dial(server_->port());
  EXPECT_TRUE(ClosedWithin(silent, 2500ms)) << "a socket that never sends a byte";
  close(silent);

  TlsClient slow(server_->port(), "", true);
  ASSERT_TRUE(slow.ok());
  slow.Write("GET /healthz HTTP/1.1\r\n");
  const std::string header = "Host: x\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
  const auto began = Clock::now();
  bool cut = false;
  for (char ch : header) {
    slow.Write(std::string(1, ch));
    pollfd p{slow.fd(), POLLIN, 0};
    if (poll(&p, 1, 150) > 0 && ClosedWithin(slow.fd(), 100ms)) {
      cut = true;
      break;
    }
  }
  EXPECT_TRUE(cut) << "a header trickled in a byte at a time is cut off";
  EXPECT_LT(Clock::now() - began, 3s);

  TlsClient kept(server_->port(), "", true);
  ASSERT_TRUE(kept.ok());
  kept.Write("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(kept.Status(), 200);
  EXPECT_TRUE(ClosedWithin(kept.fd(), 2500ms)) << "a kept-alive connection that goes quiet";
}

TEST_F(ConnectionTest, ABodyOverTheCapIsRefusedBeforeItIsRead) {
  Start({"--max-body-bytes", "100000"});
  // Declared: the reply comes although not one byte of the 400 MB is sent.
  TlsClient declared(server_->port(), "", true);
  ASSERT_TRUE(declared.ok());
  declared.Write(std::string("POST /finishedraces HTTP/1.1\r\nHost: x\r\n") + kAuth +
                 "Content-Type: application/json\r\nContent-Length: 400000000\r\n\r\n");
  EXPECT_EQ(declared.Status(), 413);
  // Chunked: refused at the byte that passes the cap, never handed to the route.
  TlsClient chunked(server_->port(), "", true);
  ASSERT_TRUE(chunked.ok());
  chunked.Write(std::string("POST /finishedraces HTTP/1.1\r\nHost: x\r\n") + kAuth +
                "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
  const std::string chunk(10000, ' ');
  for (int i = 0; i < 30; ++i) chunked.Write("2710\r\n" + chunk + "\r\n");
  chunked.Write("0\r\n\r\n");
  EXPECT_EQ(chunked.Status(), 413);
}

TEST_F(ConnectionTest, TlsOffersOnlyForwardSecretAeadSuites) {
  Start({});
  struct Case {
    const char* suites;
    bool tls13;
    bool accepted;
  };
  const Case cases[] = {
      {"AES128-SHA", false, false},                   // RSA key exchange, CBC, SHA-1
      {"AES256-GCM-SHA384", false, false},            // AEAD but no forward secrecy
      {"ECDHE-RSA-AES128-SHA", false, false},         // forward secret but CBC with SHA-1
      {"ECDHE-RSA-AES256-SHA384", false, false},      // CBC
      {"ECDHE-RSA-AES128-GCM-SHA256", false, true},
      {"ECDHE-RSA-CHACHA20-POLY1305", false, true},
      {"", true, true},                               // TLS 1.3
  };
  for (const Case& c : cases) EXPECT_EQ(TlsClient(server_->port(), c.suites, c.tls13).ok(), c.accepted) << c.suites;
}

TEST(PlainHttp, OnlyANameThatResolvesToLoopbackOnly) {
  auto hosts = [](std::vector<std::string> addresses) {
    return [addresses](const std::string&) { return addresses; };
  };
  EXPECT_TRUE(Http::IsLoopback("localhost", hosts({"127.0.0.1", "::1"})));
  EXPECT_FALSE(Http::IsLoopback("localhost", hosts({"192.0.2.7"})));  // a hosts file that points elsewhere
  EXPECT_FALSE(Http::IsLoopback("localhost", hosts({"127.0.0.1", "192.0.2.7"})));
  EXPECT_FALSE(Http::IsLoopback("nowhere.invalid", hosts({})));
  for (const char* literal : {"127.0.0.1", "127.8.9.10", "::1"}) EXPECT_TRUE(Http::IsLoopback(literal)) << literal;
  for (const char* literal : {"0.0.0.0", "10.0.0.1", "::", "128.0.0.1"}) EXPECT_FALSE(Http::IsLoopback(literal)) << literal;
  EXPECT_TRUE(Http::IsLoopback("localhost"));  // this machine's own resolver
}

}  // namespace
}  // namespace Redirar::Server
