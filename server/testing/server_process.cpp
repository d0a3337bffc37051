/*
 * Runs the server binary as a child process and hands tests HTTPS clients for it. ServerProcess
 * picks a port, builds the arguments around the files in Secrets, starts the child and polls its
 * health page until it answers. Restart reuses the same port, arguments and log, so a test can see
 * what survives a sudden stop. RunCommand starts one-off commands through the same Spawn and waits
 * for them. The certificate, keys and logs share one directory, which must outlive the servers
 * using it.
 */
#include "testing/server_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace Redirar::Server::Testing {
namespace fs = std::filesystem;

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at zero, which lets the system choose a free one; getsockname then reads back
  // the choice.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

TestSecrets::TestSecrets() {
  // A server may close a connection while the client still writes a body over TLS.
  signal(SIGPIPE, SIG_IGN);
  dir = fs::temp_directory_path() / ("redirar-server-it-" + std::to_string(getpid()));
  cert = dir / "cert.pem";
  key = dir / "key.pem";
  password = dir / "password";
  store_key = dir / "store-key";
  fs::create_directories(dir);
  std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                    "-addext subjectAltName=IP:127.0.0.1 -keyout " + key.string() + " -out " + cert.string() +
                    " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("openssl failed");
  std::ofstream(password) << kPassword << "\n";
  std::ofstream(store_key) << kStoreKey << "\n";
}

TestSecrets::~TestSecrets() { fs::remove_all(dir); }

TestSecrets& Secrets() {
  // Created on first use and shared by the whole process, so openssl runs once; the directory is
  // removed at exit.
  static TestSecrets s;
  return s;
}

namespace {

pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
  // posix_spawn takes non-const pointers, so argv points into this copy, which must live until the
  // call returns.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // When both streams share a file, each must append, or they would overwrite each other from
  // separate offsets. Appending also keeps the log from before a restart. A separate output file
  // starts empty.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | (out == err ? O_APPEND : O_TRUNC), 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("cannot start " + args.front());
  return pid;
}

}  // namespace

ServerProcess::ServerProcess(const std::string& binary, const std::string& store_url, const std::string& content_dir,
                             std::vector<std::string> extra, bool tracks)
    : port_(FreePort()) {
  auto& s = Secrets();
  args_ = {binary, "serve", "--listen", "127.0.0.1:" + std::to_string(port_), "--store", store_url,
           "--tls-cert", s.cert.string(), "--tls-key", s.key.string(), "--api-user", "game",
           "--api-password-file", s.password.string(), "--content", content_dir, "--game-version", "1.2.3",
           "--store-connections", "8", "--test-store-key-file", s.store_key.string(),
           "--test-store-package", TestSecrets::kPackage};
  if (tracks) args_.insert(args_.end(), {"--tracks", REDIRAR_TRACKS_DIR});
  // An extra option the defaults already carry replaces its value (the server takes each once).
  for (std::size_t i = 0; i < extra.size(); ++i) {
    // For example, "--store-connections" followed by "2" in extra turns the default 8 into 2. An
    // option not yet present, or one without a value, is appended instead.
    const auto at = std::find(args_.begin(), args_.end(), extra[i]);
    if (extra[i].starts_with("--") && at != args_.end() && at + 1 != args_.end() && i + 1 < extra.size() &&
        !extra[i + 1].starts_with("--")) {
      *(at + 1) = extra[++i];
      continue;
    }
    args_.push_back(extra[i]);
  }
  log_ = s.dir / ("server-" + std::to_string(port_) + ".log");
  Start();
}

void ServerProcess::Start() {
  pid_ = Spawn(args_, log_, log_);
  // With 50 ms between tries, this waits at least 20 seconds before giving up.
  for (int i = 0; i < 400; ++i) {
    auto r = Client()->Get("/healthz");
    if (r && r->status == 200) return;
    int status = 0;
    // WNOHANG makes this a quick look that also reaps a child that has exited. Clearing pid_ then
    // keeps Kill and the destructor from signalling a number that may belong to another process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      throw std::runtime_error("server exited at start: " + Log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("server did not come up: " + Log());
}

ServerProcess::~ServerProcess() {
  if (pid_ == 0) return;
  // SIGTERM lets the server shut down by itself, whereas Kill uses SIGKILL, which it cannot catch,
  // to act out a crash.
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

void ServerProcess::Kill() {
  if (pid_ == 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = 0;
}

void ServerProcess::Restart() {
  Kill();
  Start();
}

std::string ServerProcess::Log() const {
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::unique_ptr<httplib::SSLClient> ServerProcess::Client(const std::string& password) const {
  auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
  c->set_ca_cert_path(Secrets().cert.c_str());
  c->enable_server_certificate_verification(true);
  c->set_basic_auth("game", password.c_str());
  c->set_connection_timeout(5, 0);
  c->set_read_timeout(30, 0);
  return c;
}

int RunCommand(const std::string& binary, const std::vector<std::string>& args, std::string* out) {
  std::vector<std::string> all{binary};
  all.insert(all.end(), args.begin(), args.end());
  auto file = Secrets().dir / ("command-" + std::to_string(FreePort()) + ".out");
  // Errors go to a shared log, so out receives standard output alone.
  pid_t pid = Spawn(all, file, Secrets().dir / "commands.log");
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    *out = text.str();
  }
  fs::remove(file);
  // A command ended by a signal has no exit code and is reported as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace Redirar::Server::Testing
