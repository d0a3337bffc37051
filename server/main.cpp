// redirar-server: `serve` (the default) applies the schema migrations and then
// answers the game; `migrate` only applies them; `maintenance on|off` and
// `admin ...` are the operator's commands on the store.
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <sys/resource.h>

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <csignal>
#include <mutex>
#include <thread>

#include "admin.h"
#include "domain/catalogue.h"
#include "domain/game.h"
#include "domain/purchase_verifier.h"
#include "http/app_server.h"
#include "http/settings.h"
#include "store/migrations.h"

namespace {

Redirar::Server::Http::AppServer* running = nullptr;

extern "C" void OnSignal(int) {
  if (running) running->Stop();
}

// Finishes rooms whose window has closed even when no player asks, once a second.
class RoomSweeper {
 public:
  explicit RoomSweeper(Redirar::Server::Domain::Game& game) : thread_([this, &game] { Run(game); }) {}
  ~RoomSweeper() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void Run(Redirar::Server::Domain::Game& game) {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) {
      lock.unlock();
      try {
        if (int n = game.FinishDueRooms()) spdlog::info(R"({{"event":"rooms finished","count":{}}})", n);
      } catch (const std::exception& e) {
        spdlog::warn("finishing rooms failed, trying again: {}", e.what());
      }
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace Redirar::Server;
  // The log goes to stderr; stdout carries the operator commands' JSON.
  spdlog::set_default_logger(spdlog::stderr_logger_mt("redirar-server"));
  Http::Settings settings;
  settings.content = REDIRAR_DEFAULT_CONTENT_DIR;
  settings.game_version = REDIRAR_DEFAULT_GAME_VERSION;
  CLI::App app{"Redirar game server"};
  Http::AddOptions(app, settings);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (auto why = Http::Finish(settings)) {
    spdlog::error("{}", *why);
    return 2;
  }
  try {
    auto store = Store::Store::Open(settings.store, settings.store_connections);
    store->SetRankStaleness(std::chrono::milliseconds(settings.rank_staleness_ms));
    int version = store->Migrate();
    spdlog::info("store schema at version {}", version);
    if (version > Store::LatestSchemaVersion()) spdlog::warn("the store is newer than this server");
    if (settings.command == "migrate") return 0;
    if (settings.command == "maintenance") return RunMaintenance(settings.maintenance_switch, *store);
    auto catalogue = Domain::Catalogue::Load(settings.content);
    // Laps are checked against the tracks themselves; only serving needs them.
    if (settings.command == "serve")
      catalogue.LoadLayouts(settings.tracks.empty() ? std::filesystem::path(settings.content) / "tracks"
                                                    : std::filesystem::path(settings.tracks));
    Domain::TestStoreVerifier verifier(settings.test_store_package, settings.test_store_key);
    Domain::Game game(*store, catalogue, settings.rules, settings.game_version, verifier);
    if (settings.command == "admin") return RunAdmin(settings.admin, game, *store);
    if (settings.test_store_key.empty()) spdlog::warn("no --test-store-key-file: every coin-pack purchase is refused");
    // Built before the first request rather than inside it.
    store->LoadRanks();
    spdlog::info("rank index holds {} times in {} bytes", store->ranks().Times(), store->ranks().MemoryBytes());
    // Every open connection is a descriptor: take what the system allows, and keep
    // some for the store, the log and the listening socket.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
      if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
      }
      auto spare = static_cast<rlim_t>(64 + settings.store_connections);
      if (files.rlim_cur > spare && files.rlim_cur - spare < static_cast<rlim_t>(settings.max_connections))
        settings.max_connections = static_cast<int>(files.rlim_cur - spare);
    }
    Http::AppServer server(settings, game, *store);
    RoomSweeper sweeper(game);
    running = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // A client that hangs up mid-reply must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    bool ok = server.Run();
    running = nullptr;
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
    return 1;
  }
}
