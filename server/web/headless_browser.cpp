/*
 * Runs a Chromium child process and drives one tab of it with DevTools commands, written as JSON
 * to a pipe. The constructor spawns the process and attaches a session; after that Navigate,
 * Evaluate and WaitFor all end up in Call, which sends one message and blocks until its reply
 * arrives. The id counter, receive buffer and session id carry over between calls without a lock,
 * so an instance serves one thread at a time. The destructor kills the process and deletes the
 * profile directory.
 */
#include "web/headless_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace Redirar::Server::Web {

std::vector<std::string> ChromiumFlags(const std::filesystem::path& profile) {
  std::vector<std::string> flags{"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile.string(),
                                 "--hide-scrollbars", "--ignore-certificate-errors"};
  // Chromium's sandbox refuses to start as root.
  if (geteuid() == 0) flags.push_back("--no-sandbox");
  return flags;
}

HeadlessBrowser::HeadlessBrowser(const std::filesystem::path& profile) : profile_(profile) {
  int to[2], from[2];
  if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for chromium");
  // The DevTools pipe is the child's descriptors 3 (commands in) and 4 (replies out).
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, to[0], 3);
  posix_spawn_file_actions_adddup2(&fa, from[1], 4);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args{"/usr/bin/chromium"};
  for (auto& f : ChromiumFlags(profile)) args.push_back(f);
  args.push_back("--remote-debugging-pipe");
  args.push_back("about:blank");
  std::vector<char*> argv;
  // argv holds pointers into the strings of args, so args must be complete by now: a later
  // push_back could move them.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent drops its copies of the child's ends. If it kept from[1] open, read would not
  // report end of file after Chromium exits.
  close(to[0]);
  close(from[1]);
  to_ = to[1];
  from_ = from[0];
  if (rc != 0) throw std::runtime_error("cannot start /usr/bin/chromium");
  // These two calls pass false because session_ stays empty until attachToTarget has answered.
  const std::string target = Call("Target.createTarget", {{"url", "about:blank"}}, false).at("targetId");
  session_ = Call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, false).at("sessionId");
  Call("Page.enable", nlohmann::json::object());
}

HeadlessBrowser::~HeadlessBrowser() {
  if (to_ >= 0) close(to_);
  if (from_ >= 0) close(from_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    // Waiting reaps the child and keeps the profile from being removed while that process still
    // runs.
    waitpid(pid_, &status, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(profile_, ignored);
}

nlohmann::json HeadlessBrowser::Call(const std::string& method, const nlohmann::json& params, bool inPage) {
  const int id = ++next_;
  nlohmann::json message{{"id", id}, {"method", method}, {"params", params}};
  if (inPage) message["sessionId"] = session_;
  std::string text = message.dump();
  text.push_back('\0');
  for (std::size_t sent = 0; sent < text.size();) {
    const ssize_t n = write(to_, text.data() + sent, text.size() - sent);
    if (n <= 0) throw std::runtime_error("chromium closed its pipe");
    sent += static_cast<std::size_t>(n);
  }
  // Replies and events share the pipe, each ended by a NUL; events are skipped.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    // One read may bring several messages or part of one. A complete message is taken off the
    // front; an unfinished tail stays in buffer_, even into the next call.
    for (std::size_t end; (end = buffer_.find('\0')) != std::string::npos;) {
      nlohmann::json reply = nlohmann::json::parse(buffer_.substr(0, end));
      buffer_.erase(0, end + 1);
      // A message without an id reads as 0, which cannot match because ids start at 1. A late
      // reply to a call that timed out carries an older id and is dropped too.
      if (reply.value("id", 0) != id) continue;
      if (reply.contains("error")) throw std::runtime_error(method + ": " + reply["error"].dump());
      return reply.at("result");
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{from_, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
      throw std::runtime_error(method + ": no reply from chromium");
    char chunk[65536];
    const ssize_t n = read(from_, chunk, sizeof chunk);
    if (n <= 0) throw std::runtime_error(method + ": chromium closed its pipe");
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

void HeadlessBrowser::Navigate(const std::string& url) { Call("Page.navigate", {{"url", url}}); }

nlohmann::json HeadlessBrowser::Evaluate(const std::string& expression) {
  nlohmann::json r = Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
  // A JavaScript exception arrives inside a successful reply, so Call does not throw for it.
  if (r.contains("exceptionDetails")) throw std::runtime_error(expression + ": " + r["exceptionDetails"].dump());
  return r.at("result").value("value", nlohmann::json());
}

bool HeadlessBrowser::WaitFor(const std::string& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The limit is checked between tries, so a zero limit returns false without evaluating. An
  // exception from Evaluate ends the wait.
  while (std::chrono::steady_clock::now() < deadline) {
    if (Evaluate("Boolean(" + condition + ")") == true) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace Redirar::Server::Web
