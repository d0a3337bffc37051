// Multiplayer rooms through the real server with the real game, headless: three players
// on their own data directories join one room, each races its track with the autopilot
// inside a short window, one of them sends the time only after the window has closed,
// and every one of them prints the same final standings and points. A fourth player,
// arriving once the room is full, is put into a new room, leaves it, and has the fee back.
// And a new player through the game's screens races for multiplayer's trophies first.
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

class Players {
 public:
  Players(const fs::path& dir, int port) : dir_(dir) {
    env_ = "ASAN_OPTIONS=detect_leaks=0 REDIRAR_GAMES_SERVICE=off REDIRAR_SERVER_URL=https://127.0.0.1 REDIRAR_SERVER_PORT=" +
           std::to_string(port) + " REDIRAR_SERVER_NAME=127.0.0.1 REDIRAR_API_USER=game REDIRAR_API_PASSWORD_FILE='" +
           Secrets().password.string() + "' REDIRAR_CA_FILE='" + Secrets().cert.string() + "' ";
  }
  // `gamesService`: signed in through the desktop's games service, so the account has
  // no device id.
  PlayerRun Play(const std::string& name, const std::string& args, bool gamesService = false) const {
    const fs::path out = dir_ / (name + ".out"), err = dir_ / (name + ".err");
    const std::string env = gamesService ? std::regex_replace(env_, std::regex("GAMES_SERVICE=off"), "GAMES_SERVICE=on") : env_;
    return room_players::RunPlayer(env + "'" + REDIRAR_GAME_BINARY + "' room --autopilot --nickname " + name +
                                       " --data-dir '" + (dir_ / name).string() + "' --timeout 300 " + args,
                                   out, err);
  }

 private:
  fs::path dir_;
  std::string env_;
};

// The standings as a player reads them, without the marker of their own row.
std::string Standings(const std::string& out) {
  const auto at = out.find("Standings:");
  if (at == std::string::npos) return "";
  return std::regex_replace(out.substr(at), std::regex("  <- you"), "");
}

std::string Standings(const PlayerRun& run) {
  const std::string all = Standings(run.out);
  return all.substr(0, all.find("Points:"));
}

TEST(Rooms, PlayersOnTheirOwnMachinesShareOneRoomAndItsStandings) {
  const fs::path dir = fs::path(REDIRAR_TEST_BINARY_DIR) / "rooms";
  fs::remove_all(dir);
  fs::create_directories(dir);
  ServerProcess server(REDIRAR_SERVER_BINARY, "sqlite:" + (dir / "store.db").string(), ShortTrackCatalogue(dir).string(),
                       {"--room-size", "3", "--room-countdown", "3", "--room-length", "62",
                        "--game-version", REDIRAR_VERSION_TEXT});
  const Players players(dir, server.port());

  PlayerRun ana, ben, cleo, dan;
  std::thread a([&] { ana = players.Play("Ana", "--skill 0.95 --seed 1"); });
  std::thread b([&] { ben = players.Play("Ben", "--skill 0.6 --seed 2"); });
  std::thread c([&] { cleo = players.Play("Cleo", "--skill 0.9 --seed 3 --late"); });
  // Once the first room is full, a fourth player is put into a new one.
  auto client = server.Client();
  for (int i = 0; i < 600; ++i) {
    auto room = client->Get("/rooms/1");
    if (room && room->status == 200 && nlohmann::json::parse(room->body)["users"].size() == 3) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  dan = players.Play("Dan", "--leave", true);
  a.join();
  b.join();
  c.join();

  ASSERT_EQ(ana.status, 0) << ana.out << ana.err;
  ASSERT_EQ(ben.status, 0) << ben.out << ben.err;
  EXPECT_NE(ana.out.find("Room 1: track-01"), std::string::npos) << ana.out;
  EXPECT_NE(ben.out.find("Room 1: track-01"), std::string::npos) << ben.out;
  EXPECT_NE(cleo.out.find("Room 1: track-01"), std::string::npos) << cleo.out;
  EXPECT_NE(ana.out.find("Room time sent"), std::string::npos) << ana.out;

  // The late time is refused, and the player is told why.
  EXPECT_EQ(cleo.status, 2) << cleo.out << cleo.err;
  EXPECT_NE(cleo.out.find("Popup: The room's race window has closed: this time does not count."), std::string::npos)
      << cleo.out;

  // Everyone reads the same final standings: the faster autopilot first, the late time
  // as no time at all.
  ASSERT_FALSE(Standings(ana).empty()) << ana.out;
  EXPECT_EQ(Standings(ana), Standings(ben)) << ana.out << ben.out;
  EXPECT_EQ(Standings(ana), Standings(cleo)) << ana.out << cleo.out;
  EXPECT_TRUE(std::regex_search(Standings(ana), std::regex("^Standings:\n1\\. Ana  00:\\d\\d\\.\\d\\d\\d  \\+25 \\(25 points\\)\n"
                                                           "2\\. Ben  00:\\d\\d\\.\\d\\d\\d  \\+15 \\(15 points\\)\n"
                                                           "-\\. Cleo  --:--\\.---  -10 \\(0 points\\)\n")))
      << Standings(ana);
  EXPECT_NE(ana.out.find("Points: 25 (+25), coins +300, fuel +"), std::string::npos) << ana.out;
  EXPECT_NE(ben.out.find("Points: 15 (+15), coins +200, fuel +"), std::string::npos) << ben.out;

  // The fourth player found room 2, not the full one, and the fee came back on leaving,
  // as the server's tank of a games-service account says.
  ASSERT_EQ(dan.status, 0) << dan.out << dan.err;
  EXPECT_NE(dan.out.find("Room 2: track-01 (Harbour Oval), 1/3 players"), std::string::npos) << dan.out;
  std::smatch fuel;
  ASSERT_TRUE(std::regex_search(dan.out, fuel, std::regex("Left the room: fuel (\\d+) in the room, (\\d+) after leaving")))
      << dan.out;
  EXPECT_EQ(std::stoi(fuel[2]), std::stoi(fuel[1]) + 2) << dan.out;
}

// The scripted player as a new player goes to a room: the multiplayer tile is locked
// until two trophies, so it races solo for them first, then finds the room's lobby.
TEST(Rooms, ANewPlayerRacesForTheTrophiesThatOpenMultiplayerThenFindsTheLobby) {
  const fs::path dir = fs::path(REDIRAR_TEST_BINARY_DIR) / "rooms_locked";
  fs::remove_all(dir);
  fs::create_directories(dir);
  ServerProcess server(REDIRAR_SERVER_BINARY, "sqlite:" + (dir / "store.db").string(), ShortTrackCatalogue(dir).string(),
                       {"--room-size", "2", "--game-version", REDIRAR_VERSION_TEXT});
  const std::string env =
      "ASAN_OPTIONS=detect_leaks=0 REDIRAR_GAMES_SERVICE=off REDIRAR_SERVER_URL=https://127.0.0.1 REDIRAR_SERVER_PORT=" +
      std::to_string(server.port()) + " REDIRAR_SERVER_NAME=127.0.0.1 REDIRAR_API_USER=game REDIRAR_API_PASSWORD_FILE='" +
      Secrets().password.string() + "' REDIRAR_CA_FILE='" + Secrets().cert.string() + "' ";
  const PlayerRun run = room_players::RunPlayer(env + "'" + REDIRAR_GAME_BINARY +
                                                    "' --room --headless --autoplay-until MultiplayerLobby --data-dir '" +
                                                    (dir / "New").string() + "'",
                                                dir / "New.out", dir / "New.err");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto locked = run.out.find("multiplayer: locked, 2 trophies needed; racing for them");
  ASSERT_NE(locked, std::string::npos) << run.out;
  EXPECT_LT(locked, run.out.find("race: track-01 ")) << run.out;
  EXPECT_LT(run.out.find("race: track-01 "), run.out.find("screen: Multiplayer\n")) << run.out;
  EXPECT_LT(run.out.find("screen: Multiplayer\n"), run.out.find("screen: MultiplayerLobby")) << run.out;
  // The lobby is the player's place in a room at the server, and the server holds the
  // trophies the race won.
  auto client = server.Client();
  auto room = client->Get("/rooms/1");
  ASSERT_TRUE(room && room->status == 200);
  const auto users = nlohmann::json::parse(room->body)["users"];
  ASSERT_EQ(users.size(), 1u) << room->body;
  auto trophies = client->Get("/positions/" + std::to_string(users[0]["id"].get<std::int64_t>()) + "/trophies");
  ASSERT_TRUE(trophies && trophies->status == 200);
  EXPECT_GE(nlohmann::json::parse(trophies->body)["trophies"].get<int>(), 2) << trophies->body;
}

}  // namespace
