// How the real server treats connections: requests framed every way a client may
// send them, each answered once and in order; silent, slow and idle clients; a cap
// per client address; bodies over the cap (declared or chunked); a taken port; and
// the TLS suites it offers. Clients here speak raw TCP and TLS so that they can misbehave.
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
#include "testing/raw_client.h"
#include "testing/server_process.h"

namespace Redirar::Server {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kContent = std::string(REDIRAR_TEST_SOURCE_DIR) + "/testdata";

using Testing::ClosedWithin;
using Testing::Dial;
using Testing::TlsClient;

const char* kAuth = "Authorization: Basic Z2FtZTppdC1wYXNzd29yZA==\r\n";  // game:it-password

class ConnectionTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> extra) {
    db_ = Store::TestDatabase::Create(Store::TestDatabase::Kind::SQLite);
    extra.insert(extra.end(), {"--rate-limit", "0"});
    server_ = std::make_unique<Testing::ServerProcess>(REDIRAR_SERVER_BINARY, db_->url(), kContent, extra);
  }
  // The first sign-in creates the account (201); every one after it is 200.
  void SignInOnce();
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

// A request as the game sends it: signs the device in (the same device again each
// time), so that it is answered 200 however often it comes.
std::string SignIn(const std::string& extra_header = "", bool chunked = false) {
  const std::string body =
      R"({"gid":"","device_id":"dev-frame","nickname":"Ana","country":"5","profile":"","unlocked_tracks":[]})";
  std::string head = std::string("POST /users/devices HTTP/1.1\r\nHost: x\r\n") + kAuth +
                     "Content-Type: application/json\r\n" + extra_header;
  if (!chunked) return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  std::string half = body.substr(0, 20), rest = body.substr(20);
  auto hex = [](std::size_t n) {
    char b[16];
    std::snprintf(b, sizeof b, "%zx", n);
    return std::string(b);
  };
  return head + "Transfer-Encoding: chunked\r\n\r\n" + hex(half.size()) + "\r\n" + half + "\r\n" + hex(rest.size()) +
         "\r\n" + rest + "\r\n0\r\n\r\n";
}

void ConnectionTest::SignInOnce() {
  TlsClient client(server_->port());
  ASSERT_TRUE(client.Write(SignIn()));
  ASSERT_EQ(client.Status(), 201);
}

const std::string kHealth = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
const std::string kNowhere = std::string("GET /nowhere HTTP/1.1\r\nHost: x\r\n") + kAuth + "\r\n";

// Each case's records go out one TLS record each, a moment apart; the replies must
// be exactly `replies`, in order, and then the connection ends (or stays open, and
// quiet: no reply for a request that was never sent).
TEST_F(ConnectionTest, EveryRequestIsAnsweredOnceAndInOrder) {
  Start({"--max-body-bytes", "100000"});
  const std::string sign_in = SignIn();
  const std::size_t split = sign_in.find("\r\n\r\n") + 4;
  const std::string gzip_sign_in = SignIn("Accept-Encoding: gzip\r\n");
  const std::size_t gzip_split = gzip_sign_in.find("\r\n\r\n") + 4;
  const std::string metrics = std::string("GET /metrics HTTP/1.1\r\nHost: x\r\n") + kAuth + "\r\n";
  const std::string big(150000, 'x');
  SignInOnce();
  struct Case {
    const char* name;
    std::vector<std::string> records;
    std::vector<int> replies;
    bool ends;  // the server closes the connection after the last reply
    bool hang_up = false;  // the client gives up after its records
  };
  const Case cases[] = {
      {"header and body in two records", {sign_in.substr(0, split), sign_in.substr(split)}, {200}, false},
      {"the same asking for gzip", {gzip_sign_in.substr(0, gzip_split), gzip_sign_in.substr(gzip_split)}, {200}, false},
      {"the body a byte at a time", {sign_in.substr(0, split), sign_in.substr(split, 1), sign_in.substr(split + 1)},
       {200},
       false},
      {"pipelined in one record", {kHealth + sign_in + kNowhere + kHealth}, {200, 200, 404, 200}, false},
      {"pipelined, split inside the second request", {kHealth + sign_in.substr(0, 30), sign_in.substr(30) + kHealth},
       {200, 200, 200},
       false},
      {"HTTP/1.0 closes after its reply", {"GET /healthz HTTP/1.0\r\n\r\n" + kHealth}, {200}, true},
      {"HTTP/1.0 that asks to keep alive", {"GET /healthz HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", kHealth},
       {200, 200},
       false},
      {"chunked body", {SignIn("", true), kHealth}, {200, 200}, false},
      {"a client that waits for 100 Continue", {sign_in.substr(0, split - 2) + "Expect: 100-continue\r\n\r\n",
                                                sign_in.substr(split)},
       {100, 200},
       false},
      {"a refused request whose body is a request",
       {"POST /users/devices HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(metrics.size()) + "\r\n\r\n" +
            metrics,
        kHealth},
       {401, 200},
       false},
      {"a declared body over the cap, and a request behind it",
       {"POST /users/devices HTTP/1.1\r\nHost: x\r\nContent-Length: 100001\r\n\r\n" + kHealth},
       {413},
       true},
      {"a chunked body over the cap",
       {std::string("POST /users/devices HTTP/1.1\r\nHost: x\r\n") + kAuth + "Transfer-Encoding: chunked\r\n\r\n" +
            "249f0\r\n" + big + "\r\n0\r\n\r\n" + kHealth},
       {413},
       true},
      {"framing that is not HTTP", {"GET /healthz HTTP/1.1\r\nContent-Length: -4\r\n\r\n" + kHealth}, {400}, true},
      {"closed mid-body", {sign_in.substr(0, split + 10)}, {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TlsClient client(server_->port());
    ASSERT_TRUE(client.ok());
    for (const std::string& record : c.records) {
      client.Write(record);
      std::this_thread::sleep_for(20ms);
    }
    if (c.hang_up) client.HangUp();
    std::vector<int> got;
    while (got.size() < c.replies.size()) {
      auto r = client.Read();
      if (!r) break;
      got.push_back(r->status);
      if (r->status == 200 && c.records.front() == gzip_sign_in.substr(0, gzip_split)) {
        EXPECT_EQ(r->Header("Content-Encoding"), "gzip");
        EXPECT_EQ(r->Header("Vary"), "Accept-Encoding");
      }
    }
    EXPECT_EQ(got, c.replies);
    if (c.ends)
      EXPECT_TRUE(client.EndsQuietly(3000ms)) << "the connection ends after its last reply, with nothing more";
    else
      EXPECT_TRUE(client.StaysQuiet(300ms)) << "one reply for each request and no more";
  }
  // The server is still well after all of it.
  TlsClient after(server_->port());
  ASSERT_TRUE(after.Write(kHealth));
  EXPECT_EQ(after.Status(), 200);
}

TEST_F(ConnectionTest, FiveHundredRequestsOnOneConnectionGetTheirOwnReplies) {
  Start({});
  SignInOnce();
  TlsClient client(server_->port());
  ASSERT_TRUE(client.ok());
  const std::string sign_in = SignIn("Accept-Encoding: gzip\r\n");
  const std::size_t split = sign_in.find("\r\n\r\n") + 4;
  for (int i = 0; i < 500; ++i) {
    // The header and the body as two records, answered 200; between them requests answered 404.
    if (i % 2 == 0) {
      client.Write(sign_in.substr(0, split));
      client.Write(sign_in.substr(split));
    } else {
      client.Write(kNowhere);
    }
    auto r = client.Read();
    ASSERT_TRUE(r) << "request " << i;
    ASSERT_EQ(r->status, i % 2 == 0 ? 200 : 404) << "request " << i;
  }
  EXPECT_TRUE(client.StaysQuiet(200ms));
}

// Slow clients hold buffers, not threads: with 800 of them open, from 20 addresses
// within the cap of each, a normal client is served at once.
TEST_F(ConnectionTest, SlowHeadersAndBodiesHoldUpNoOtherClient) {
  Start({"--threads", "2", "--request-timeout", "60", "--handshake-timeout", "60", "--max-connections-per-address",
         "40"});
  std::vector<std::unique_ptr<TlsClient>> slow;
  for (int a = 0; a < 20; ++a) {
    const std::string from = "127.0.1." + std::to_string(a + 1);
    for (int i = 0; i < 40; ++i) {
      auto c = std::make_unique<TlsClient>(server_->port(), "", true, from.c_str());
      ASSERT_TRUE(c->ok()) << from << " #" << i;
      if (i % 2 == 0)
        c->Write("GET /healthz HTTP/1.1\r\nHost: x\r\nX-Slow: a");  // a header that never ends
      else
        c->Write(std::string("POST /users/devices HTTP/1.1\r\nHost: x\r\n") + kAuth +
                 "Content-Length: 1000\r\n\r\n{\"gid\":");  // a body that never ends
      slow.push_back(std::move(c));
    }
  }
  auto client = server_->Client();
  client->set_interface("127.0.0.99");
  client->set_read_timeout(2, 0);
  const auto began = Clock::now();
  int ok = 0;
  for (int i = 0; i < 200; ++i) {
    auto r = client->Get("/healthz");
    if (r && r->status == 200) ++ok;
  }
  EXPECT_EQ(ok, 200);
  EXPECT_LT(Clock::now() - began, 20s);
  for (auto& c : slow) EXPECT_TRUE(c->StaysQuiet(0ms)) << "a slow client is waited for, not answered";
}

TEST_F(ConnectionTest, ASecondServerOnATakenPortStopsAndNamesThePort) {
  Start({});
  const std::string port = std::to_string(server_->port());
  std::string out;
  const auto& s = Testing::Secrets();
  // The log is on stderr; the shell hands it over as stdout.
  std::string command = "exec '" REDIRAR_SERVER_BINARY "' serve --api-user game --listen 127.0.0.1:" + port;
  for (const auto& [flag, value] : {std::pair{"--store", db_->url()}, {"--content", kContent},
                                    {"--tracks", std::string(REDIRAR_CONTENT_DIR) + "/tracks"},
                                    {"--tls-cert", s.cert.string()}, {"--tls-key", s.key.string()},
                                    {"--api-password-file", s.password.string()}})
    command += std::string(" ") + flag + " '" + value + "'";
  int code = Testing::RunCommand("/bin/sh", {"-c", command + " 2>&1"}, &out);
  EXPECT_NE(code, 0) << out;
  EXPECT_NE(out.find("cannot listen on 127.0.0.1:" + port), std::string::npos) << out;
  auto r = server_->Client()->Get("/healthz");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << "the first server keeps its port";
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
