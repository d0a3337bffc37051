// A multiplayer room with one player in the game window: two players on their own data
// directories join one room at the real server, one headless with the autopilot, the
// other through the game's screens as a player goes (the multiplayer screen, the lobby
// and its countdown, the room's track, the results and the standings), and both read the
// same final standings and points. The window's player has the trophies that open
// multiplayer from the server's admin, so its window time goes to the room alone (the
// solo race for them is Rooms' headless test).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include <sqlite3.h>

#include "testing/server_process.h"
#include "room_players.h"

namespace {

namespace fs = std::filesystem;
using Redirar::Server::Testing::Secrets;
using Redirar::Server::Testing::ServerProcess;
using room_players::PlayerRun;
using room_players::ReadAll;
using room_players::ShortTrackCatalogue;

// The game as player `name` (its data directory), its output kept under `run`.
PlayerRun Play(const std::string& env, const std::string& args, const fs::path& dir, const std::string& name,
               const std::string& run = "") {
  const std::string log = run.empty() ? name : run;
  const fs::path out = dir / (log + ".out"), err = dir / (log + ".err");
  return room_players::RunPlayer(env + "'" + REDIRAR_GAME_BINARY + "' " + args + " --data-dir '" + (dir / name).string() + "'",
                                 out, err);
}

// The id the server's store gave the player whose nickname begins with `prefix`; empty
// unless exactly one does.
std::string PlayerId(const fs::path& store, const std::string& prefix) {
  sqlite3* db = nullptr;
  std::string id;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id FROM users WHERE nickname LIKE ?1 || '%'", -1, &query, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(query, 1, prefix.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(query) == SQLITE_ROW) id = std::to_string(sqlite3_column_int64(query, 0));
      if (sqlite3_step(query) != SQLITE_DONE) id.clear();  // not one player
    }
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return id;
}

// The standings block without the marker of the reader's own row.
std::string Standings(const std::string& out) {
  const auto at = out.find("Standings:");
  if (at == std::string::npos) return "";
  std::string block = std::regex_replace(out.substr(at), std::regex("  <- you"), "");
  std::string lines;
  std::istringstream in(block);
  for (std::string line; std::getline(in, line);) {
    if (line != "Standings:" && !std::regex_search(line, std::regex("^[-\\d]+\\. "))) break;
    lines += line + "\n";
  }
  return lines;
}

TEST(RoomsWindow, AWindowedAndAHeadlessPlayerRaceOneRoomAndReadTheSameStandings) {
  const fs::path dir = fs::path(REDIRAR_TEST_BINARY_DIR) / "rooms_window";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_directories(dir / "shots");
  const std::string store = "sqlite:" + (dir / "store.db").string(), content = ShortTrackCatalogue(dir).string();
  ServerProcess server(REDIRAR_SERVER_BINARY, store, content,
                       {"--room-size", "2", "--room-countdown", "6", "--room-length", "120",
                        "--game-version", REDIRAR_VERSION_TEXT});
  const std::string env =
      "ASAN_OPTIONS=detect_leaks=0 REDIRAR_GAMES_SERVICE=off REDIRAR_SERVER_URL=https://127.0.0.1 REDIRAR_SERVER_PORT=" +
      std::to_string(server.port()) + " REDIRAR_SERVER_NAME=127.0.0.1 REDIRAR_API_USER=game REDIRAR_API_PASSWORD_FILE='" +
      Secrets().password.string() + "' REDIRAR_CA_FILE='" + Secrets().cert.string() + "' ";

  // The window's player signs up in a headless start that ends at the main menu, then
  // gets the two trophies multiplayer asks for (a silver time's) from the operator.
  const PlayerRun signup = Play(env, "--room --headless --autoplay-until MainMenu", dir, "Window", "Signup");
  ASSERT_EQ(signup.status, 0) << signup.out << signup.err;
  const std::string id = PlayerId(dir / "store.db", "Autoplay");
  ASSERT_FALSE(id.empty()) << signup.out;
  std::string granted;
  ASSERT_EQ(Redirar::Server::Testing::RunCommand(REDIRAR_SERVER_BINARY,
                                                 {"admin", "grant-trophies", id, "--bronze", "1", "--silver", "1",
                                                  "--reason", "a room test's player", "--store", store, "--content", content},
                                                 &granted),
            0)
      << granted;

  PlayerRun ana, window;
  std::thread a([&] { ana = Play(env, "room --autopilot --nickname Ana --skill 0.95 --seed 1 --timeout 600", dir, "Ana"); });
  // The second to join fills the room, so the window's lobby counts down at once.
  auto client = server.Client();
  for (int i = 0; i < 600; ++i) {
    auto room = client->Get("/rooms/1");
    if (room && room->status == 200 && nlohmann::json::parse(room->body)["users"].size() == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // A smaller window keeps the drawing cheap on a loaded machine, so the lap fits the window.
  window = Play(env, "--room --window-size 960 540 --screenshots '" + (dir / "shots").string() + "'", dir, "Window");
  a.join();

  ASSERT_EQ(ana.status, 0) << ana.out << ana.err;
  ASSERT_EQ(window.status, 0) << window.out << window.err;
  // With the trophies granted, the window's player goes from the main menu straight to
  // the multiplayer screen, no solo race on the way, then through the lobby, its
  // countdown and the room's screens.
  EXPECT_EQ(window.out.find("multiplayer: locked"), std::string::npos) << window.out;
  EXPECT_EQ(window.out.find("race: track-"), std::string::npos) << window.out;
  EXPECT_LT(window.out.find("screen: MainMenu\n"), window.out.find("screen: Multiplayer\n")) << window.out;
  EXPECT_LT(window.out.find("screen: Multiplayer\n"), window.out.find("screen: MultiplayerLobby")) << window.out;
  EXPECT_NE(window.out.find("lobby: The race starts soon, start 0:0"), std::string::npos) << window.out;
  for (const char* screen : {"screen: MultiplayerLobby", "screen: track-01", "screen: RoomResults", "screen: RoomStandings"})
    EXPECT_NE(window.out.find(screen), std::string::npos) << screen << "\n" << window.out;
  for (const char* shot : {"MultiplayerLobby.png", "track-01.png", "RoomStandings.png"})
    EXPECT_TRUE(fs::exists(dir / "shots" / shot)) << shot;

  // Both read the same standings: the faster autopilot first, each with the room's points.
  const std::string standings = Standings(ana.out);
  ASSERT_FALSE(standings.empty()) << ana.out;
  EXPECT_EQ(Standings(window.out), standings) << window.out << "\n" << ana.out;
  EXPECT_TRUE(std::regex_search(standings, std::regex("^Standings:\n1\\. Ana  00:\\d\\d\\.\\d\\d\\d  \\+\\d+ \\(\\d+ points\\)\n"
                                                      "2\\. Autoplay\\d+  00:\\d\\d\\.\\d\\d\\d  \\+\\d+ \\(\\d+ points\\)\n$")))
      << standings;
}

}  // namespace
