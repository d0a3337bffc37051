// The server's choice of thread for a request, made for real: a route that can wait
// on the store goes to the handler pool, and only what never does stays on its I/O
// thread. Then the connection layer over loopback: each request's answer comes from
// the thread it was meant for, a pooled request blocked in its handler holds neither
// an I/O thread nor more than the pool's workers, and replies keep order when inline
// and pooled requests are pipelined on one connection.
#include "http/inline_routes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http/connection_server.h"
#include "http/handler_pool.h"

namespace Redirar::Server::Http {
namespace {

using namespace std::chrono_literals;

TEST(InlineRoutes, OnlyWhatNeverReadsTheStoreStaysOnTheIoThread) {
  struct Case {
    const char* target;
    InlineFacts facts;
    bool inline_;
  };
  const InlineFacts ok{true, true, true};
  const InlineFacts wrong_credentials{true, false, true};
  const InlineFacts maintenance_due{true, true, false};
  const InlineFacts no_pages{false, true, true};
  const Case cases[] = {
      {"/metrics", ok, true},
      {"/metrics", wrong_credentials, true},
      {"/metrics?x=1", maintenance_due, true},
      {"/healthz", ok, false},
      {"/healthz", wrong_credentials, false},
      {"/leaderboards/3?offset=0&count=20", ok, false},
      {"/finishedraces", ok, false},
      {"/users/12/device", ok, false},
      {"/finishedraces", wrong_credentials, true},
      {"/users/12/device", wrong_credentials, true},
      {"/boards/static/board.css", ok, true},
      {"/boards/static/board.js", wrong_credentials, true},
      {"/", ok, true},
      {"/boards/static/board.css", maintenance_due, false},
      {"/", maintenance_due, false},
      {"/boards", ok, false},
      {"/boards/3?page=2", ok, false},
      {"/boards/3", wrong_credentials, false},
      {"/boards/../metrics", ok, false},
      {"/boards/static/board.css", no_pages, false},
      {"/boards/static/board.css", {false, false, true}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AnsweredWithoutStore(c.target, c.facts), c.inline_)
        << c.target << " pages " << c.facts.pages << " credentials " << c.facts.credentials_ok << " maintenance known "
        << c.facts.maintenance_known;
}

// A ConnectionServer on loopback whose routes say which kind of thread answered:
// /io/... is marked inline, /pool/... is not, and /pool/hold waits until released.
class ConnectionThreads : public ::testing::Test {
 protected:
  static constexpr int kWorkers = 2;

  void SetUp() override {
    ConnectionLimits limits;
    limits.workers = kWorkers;
    limits.per_address = 0;
    server_ = std::make_unique<ConnectionServer>(nullptr, limits,
                                                 [](const char*, httplib::Response& res) { res.body = "refused"; });
    auto answer = [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(HandlerPool::OnWorker() ? "pool " : "io ") + req.get_param_value("n"), "text/plain");
    };
    server_->Get("/io", answer);
    server_->Get("/pool", answer);
    server_->Get("/pool/hold", [this, answer](const httplib::Request& req, httplib::Response& res) {
      {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
      }
      answer(req, res);
    });
    server_->set_runs_inline([](const BeastRequest& r) { return r.target().starts_with("/io"); });
    ASSERT_EQ(server_->Listen("127.0.0.1", 0, false), "");
    runner_ = std::thread([this] { server_->Run(); });
  }
  void TearDown() override {
    Release();
    server_->Stop();
    if (runner_.joinable()) runner_.join();
  }

  int Dial() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(server_->Port()));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    return fd;
  }
  static void Send(int fd, const std::string& bytes) {
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  static std::string Get(const std::string& target) { return "GET " + target + " HTTP/1.1\r\nHost: t\r\n\r\n"; }

  // The bodies of the next `count` replies on `fd`, in the order they came; fewer
  // when `within` runs out first.
  static std::vector<std::string> Replies(int fd, std::size_t count, std::chrono::milliseconds within = 10s) {
    std::vector<std::string> bodies;
    std::string in;
    const auto until = std::chrono::steady_clock::now() + within;
    while (bodies.size() < count) {
      const auto end = in.find("\r\n\r\n");
      const auto length = in.find("Content-Length: ");
      if (end != std::string::npos && length != std::string::npos && length < end) {
        const std::size_t n = std::stoul(in.substr(length + 16));
        if (in.size() >= end + 4 + n) {
          bodies.push_back(in.substr(end + 4, n));
          in.erase(0, end + 4 + n);
          continue;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[16384];
      const ssize_t got = recv(fd, buf, sizeof buf, 0);
      if (got <= 0) break;
      in.append(buf, static_cast<std::size_t>(got));
    }
    return bodies;
  }

  void WaitHeld(int n) {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, 10s, [&] { return held_ >= n; })) << held_ << " of " << n << " held";
  }
  int Held() {
    std::lock_guard lock(mutex_);
    return held_;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  std::unique_ptr<ConnectionServer> server_;
  std::thread runner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int held_ = 0;
  bool released_ = false;
};

TEST_F(ConnectionThreads, PipelinedInlineAndPooledRequestsAreAnsweredOnceInOrderByTheirOwnThreads) {
  struct Case {
    int connections;
    int requests;  // on each connection, all sent at once
    int inline_every;
  };
  for (const Case c : {Case{1, 60, 2}, Case{1, 50, 3}, Case{8, 120, 4}, Case{4, 40, 1}}) {
    std::vector<int> fds;
    std::vector<std::string> expected(static_cast<std::size_t>(c.requests));
    std::string pipelined;
    for (int i = 0; i < c.requests; ++i) {
      const bool io = i % c.inline_every == 0;
      pipelined += Get(std::string(io ? "/io" : "/pool") + "?n=" + std::to_string(i));
      expected[static_cast<std::size_t>(i)] = std::string(io ? "io " : "pool ") + std::to_string(i);
    }
    for (int k = 0; k < c.connections; ++k) fds.push_back(Dial());
    for (int fd : fds) Send(fd, pipelined);
    for (int fd : fds) {
      EXPECT_EQ(Replies(fd, expected.size()), expected)
          << c.connections << " connections, " << c.requests << " requests, inline every " << c.inline_every;
      close(fd);
    }
  }
}

TEST_F(ConnectionThreads, PooledHandlersThatWaitHoldNoIoThreadAndNoMoreThanThePool) {
  std::vector<int> held;
  for (int i = 0; i < kWorkers + 1; ++i) {
    if (i == kWorkers) WaitHeld(kWorkers);
    held.push_back(Dial());
    Send(held.back(), Get("/pool/hold?n=" + std::to_string(i)));
  }
  // Every worker waits; inline routes still answer at once, on every I/O thread.
  std::vector<int> others;
  for (int i = 0; i < 16; ++i) {
    others.push_back(Dial());
    Send(others.back(), Get("/io?n=" + std::to_string(i)));
  }
  for (std::size_t i = 0; i < others.size(); ++i) {
    EXPECT_EQ(Replies(others[i], 1), std::vector<std::string>{"io " + std::to_string(i)});
    close(others[i]);
  }
  // The request beyond the pool's size waits for a worker, without a reply of its own.
  EXPECT_TRUE(Replies(held.back(), 1, 200ms).empty());
  EXPECT_EQ(Held(), kWorkers);
  Release();
  for (std::size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(Replies(held[i], 1), std::vector<std::string>{"pool " + std::to_string(i)});
    close(held[i]);
  }
}

}  // namespace
}  // namespace Redirar::Server::Http
