// redirar-server: `serve` (the default) applies the schema migrations and then
// answers the game; `migrate` only applies them.
#include <spdlog/spdlog.h>

#include <csignal>

#include "domain/catalogue.h"
#include "domain/game.h"
#include "http/app_server.h"
#include "http/settings.h"
#include "store/migrations.h"

namespace {

Redirar::Server::Http::AppServer* running = nullptr;

extern "C" void OnSignal(int) {
  if (running) running->Stop();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace Redirar::Server;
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
    int version = store->Migrate();
    spdlog::info("store schema at version {}", version);
    if (version > Store::LatestSchemaVersion()) spdlog::warn("the store is newer than this server");
    if (settings.command == "migrate") return 0;
    auto catalogue = Domain::Catalogue::Load(settings.content);
    Domain::Game game(*store, catalogue, settings.intro, settings.game_version);
    Http::AppServer server(settings, game, *store);
    running = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    bool ok = server.Run();
    running = nullptr;
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
    return 1;
  }
}
