// A multiplayer room with one player in the game window: two players on their own data
// directories join one room at the real server, one headless with the autopilot, the
// other through the game's screens as a player goes (a solo race for the trophies that
// open multiplayer, the multiplayer screen, the lobby and its countdown, the room's
// track, the results and the standings), and both read the same final standings and
// points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "testing/server_process.h"
#include "room_players.h"

namespace {

namespace fs = std::filesystem;
using Redirar::Server::Testing::Secrets;
using Redirar::Server::Testing::ServerProcess;
using room_players::PlayerRun;
using room_players::ReadAll;
using room_players::ShortTrackCatalogue;

PlayerRun Play(const std::string& env, const std::string& args, const fs::path& dir, const std::string& name) {
  const fs::path out = dir / (name + ".out"), err = dir / (name + ".err");
  return room_players::RunPlayer(env + "'" + REDIRAR_GAME_BINARY + "' " + args + " --data-dir '" + (dir / name).string() + "'",
                                 out, err);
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
  ServerProcess server(REDIRAR_SERVER_BINARY, "sqlite:" + (dir / "store.db").string(), ShortTrackCatalogue(dir).string(),
                       {"--room-size", "2", "--room-countdown", "6", "--room-length", "120",
                        "--game-version", REDIRAR_VERSION_TEXT});
  const std::string env =
      "ASAN_OPTIONS=detect_leaks=0 REDIRAR_GAMES_SERVICE=off REDIRAR_SERVER_URL=https://127.0.0.1 REDIRAR_SERVER_PORT=" +
      std::to_string(server.port()) + " REDIRAR_SERVER_NAME=127.0.0.1 REDIRAR_API_USER=game REDIRAR_API_PASSWORD_FILE='" +
      Secrets().password.string() + "' REDIRAR_CA_FILE='" + Secrets().cert.string() + "' ";

  PlayerRun ana, window;
  // Ana waits in the room while the window's new player first races for the trophies
  // that open multiplayer.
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
  // A new player, the window's races for multiplayer's trophies first, then goes through
  // the lobby, its countdown and the room's screens.
  EXPECT_LT(window.out.find("multiplayer: locked"), window.out.find("race: track-")) << window.out;
  EXPECT_LT(window.out.find("race: track-"), window.out.find("screen: MultiplayerLobby")) << window.out;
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
