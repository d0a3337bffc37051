// The scripted player against the real game server on loopback: three rounds through the
// menus and races, headless, as CI runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include <sqlite3.h>

#include "store/store.h"
#include "testing/server_process.h"

namespace {

namespace fs = std::filesystem;
using Redirar::Server::Testing::Secrets;
using Redirar::Server::Testing::ServerProcess;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The rows of one query on the server's store, each row's columns joined by "|".
std::vector<std::string> Query(const fs::path& store, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return rows;
  }
  sqlite3_exec(
      db, sql.c_str(),
      [](void* out, int n, char** values, char**) {
        std::string row;
        for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(db);
  return rows;
}

// The game binary with `arguments`, pointed at `server` (and its test store), its output
// into `out` and `err`.
std::string GameCommand(const ServerProcess& server, const std::string& arguments, const fs::path& out,
                        const fs::path& err) {
  return "ASAN_OPTIONS=detect_leaks=0 REDIRAR_SERVER_URL=https://127.0.0.1 REDIRAR_SERVER_PORT=" +
         std::to_string(server.port()) + " REDIRAR_SERVER_NAME=127.0.0.1 REDIRAR_API_USER=game REDIRAR_API_PASSWORD_FILE='" +
         Secrets().password.string() + "' REDIRAR_CA_FILE='" + Secrets().cert.string() +
         "' REDIRAR_TEST_STORE_KEY_FILE='" + Secrets().store_key.string() + "' REDIRAR_TEST_STORE_PACKAGE=" +
         Redirar::Server::Testing::TestSecrets::kPackage + " '" + REDIRAR_GAME_BINARY + "' " + arguments + " > '" +
         out.string() + "' 2> '" + err.string() + "'";
}

int Count(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(Autoplay, ThreeRoundsThroughTheMenusAndRacesAgainstTheLocalServer) {
  const fs::path dir = fs::path(REDIRAR_TEST_BINARY_DIR) / "autoplay";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The server expects this build's version, as scripts/server announces it.
  const std::string store = "sqlite:" + (dir / "store.db").string();
  ServerProcess server(REDIRAR_SERVER_BINARY, store, REDIRAR_CONTENT_DIR,
                       {"--game-version", REDIRAR_GAME_VERSION, "--rate-limit", "0"});
  // Other drivers on track 03, the one the scripted player's coins will buy: its board
  // then has more than a page to scroll through.
  auto client = server.Client();
  for (int i = 0; i < 25; ++i) {
    const auto created = client->Post("/users/devices",
                                      nlohmann::json{{"gid", ""}, {"device_id", "seed-" + std::to_string(i)},
                                                     {"nickname", "Seed" + std::to_string(i)}, {"country", "1"},
                                                     {"profile", ""}, {"unlocked_tracks", {1, 3}}}
                                          .dump(),
                                      "application/json");
    ASSERT_TRUE(created && created->status == 201);
    const auto account = nlohmann::json::parse(created->body);
    // Track 03 is for sale: these drivers have bought it, as the server only takes times of tracks owned.
    Redirar::Server::Store::Store::Open(store, 1)->Write(
        [&](Redirar::Server::Store::StoreTx& tx) { tx.AddOwned(account["id"].get<std::int64_t>(), "track", 3); });
    // Over the track's upload limit, so no ghost is asked for.
    const auto raced = client->Post("/finishedraces", {{"X-Player-Key", account["key"].get<std::string>()}},
                                    nlohmann::json{{"user", account["id"]}, {"track", 3}, {"time", 112000 + 1000 * i},
                                                   {"split_times", nlohmann::json::array()},
                                                   {"trophies", nlohmann::json::array()},
                                                   {"coins", nlohmann::json::array()}, {"ghost", ""}}
                                        .dump(),
                                    "application/json");
    ASSERT_TRUE(raced && raced->status == 201) << (raced ? raced->body : "no reply");
  }
  // A short promotion: the adverts the scripted player watches for fuel and coins, and
  // the interstitials it closes on the way.
  std::string promo;
  ASSERT_EQ(Redirar::Server::Testing::RunCommand(
                REDIRAR_SERVER_BINARY,
                {"admin", "--store", store, "--content", REDIRAR_CONTENT_DIR, "promo-add", "--title", "Night cup",
                 "--body", "Race under the lights", "--target", "https://example.org/night", "--image",
                 (fs::path(REDIRAR_CONTENT_DIR) / "Trophies" / "gold.png").string(), "--duration-ms", "500"},
                &promo),
            0)
      << promo;
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  const std::string command = GameCommand(server, "--autoplay 3 --headless --data-dir '" + (dir / "data").string() +
                                                      "' --analytics-file '" + (dir / "analytics.jsonl").string() + "'",
                                          out, err);
  const int status = std::system(command.c_str());
  const std::string output = ReadAll(out);
  ASSERT_EQ(status, 0) << output << ReadAll(err);

  // Three rounds, then the track the trophies' coins bought.
  EXPECT_EQ(Count(output, "race: track-\\d+ \\d\\d:\\d\\d\\.\\d\\d\\d"), 4) << output;
  // The trophies' coins bought the locked track, which was raced and its board paged:
  // the first page of twenty with the player's row, then the rest as the list scrolled.
  const auto offer = output.find("unlock: track-03\n"), unlocked = output.find("unlock: bought\n");
  EXPECT_NE(offer, std::string::npos) << output;
  EXPECT_LT(offer, unlocked) << output;
  EXPECT_LT(unlocked, output.find("race: track-03")) << output;
  const auto firstPage = output.find("leaderboard: 20 rows, you 1.\n");
  EXPECT_NE(firstPage, std::string::npos) << output;
  EXPECT_LT(firstPage, output.find("leaderboard: 26 rows after paging\n")) << output;
  // Its top row, the player's own lap, watched in the replay viewer from its board.
  std::smatch watched;
  ASSERT_TRUE(std::regex_search(output, watched, std::regex("watched: (.+) (\\d\\d:\\d\\d\\.\\d\\d\\d) at 00:00\\.\\d\\d\\d\n")))
      << output;
  EXPECT_GT(static_cast<std::size_t>(watched.position(0)), output.find("leaderboard: 26 rows after paging\n")) << output;
  // After the rounds: fuel for one advert, free coins for another.
  EXPECT_EQ(Count(output, "refuel: tank \\d+ -> \\d+ by an advert\n"), 1) << output;
  EXPECT_EQ(Count(output, "free coins: \\+100\n"), 1) << output;
  EXPECT_LT(output.find("race: track"), output.find("refuel:")) << output;
  // A first launch shows the day's bonus over the menu; then a pack from the test store,
  // booked at this server.
  EXPECT_EQ(Count(output, "screen: MainMenu-DailyBonusPopup\n"), 1) << output;
  EXPECT_EQ(Count(output, "buying: coins6000\n"), 1) << output;
  EXPECT_EQ(Count(output, "bought: 6000 coins"), 1) << output;
  // A race ends the wait for the special offer; its span then holds it back for a day.
  EXPECT_EQ(Count(output, "screen: MainMenu-SpecialOfferPopup\n"), 1) << output;
  EXPECT_GT(output.find("screen: MainMenu-SpecialOfferPopup"), output.find("race: ")) << output;
  EXPECT_EQ(Count(server.Log(), "POST /transactions/purchases\",\"code\":201"), 1) << server.Log();
  // A first launch: the start-up asked for a country and a nickname first.
  EXPECT_LT(output.find("screen: NicknamePopup"), output.find("screen: MainMenu")) << output;
  // Round by round over the open tracks: the first two rounds race different ones.
  std::smatch first, second;
  ASSERT_TRUE(std::regex_search(output, first, std::regex("race: (track-\\d+)"))) << output;
  const std::string rest = first.suffix();
  ASSERT_TRUE(std::regex_search(rest, second, std::regex("race: (track-\\d+)"))) << output;
  EXPECT_NE(first[1], second[1]) << output;
  EXPECT_NE(output.find("autoplay: 4 races, every step worked"), std::string::npos) << output;
  // The coins the races earned bought a decal; the server took them, owns it for the
  // player and keeps the car body wearing it with colour A in black.
  std::smatch bought;
  ASSERT_TRUE(std::regex_search(output, bought, std::regex("customized: bought .* \\(decal (\\d+)\\) for (\\d+) coins")))
      << output;
  const fs::path file = dir / "store.db";
  EXPECT_EQ(Query(file, "SELECT item FROM owned WHERE kind = 'decal'"), std::vector<std::string>{bought[1].str()});
  EXPECT_EQ(Query(file, "SELECT value FROM ledger WHERE type = 'decal'"), std::vector<std::string>{"-" + bought[2].str()});
  const auto skins = Query(file, "SELECT skins FROM users WHERE nickname LIKE 'Autoplay%'");
  ASSERT_EQ(skins.size(), 1u);
  const auto body = nlohmann::json::parse(skins[0])["car_body"];
  EXPECT_EQ(body["decal"], std::stoi(bought[1]));
  EXPECT_EQ(body["colors"][1], 14) << body;
  // Analytics saw what the player saw: a screen view for every screen entered, in order,
  // and a finished race for every race.
  std::vector<std::string> shown, viewed, raced, finished;
  const std::regex screenLine("screen: (\\S+)\n"), raceLine("race: (track-\\d+)");
  // A popup or an advert over a screen is no screen view: the screen under it stays.
  for (auto it = std::sregex_iterator(output.begin(), output.end(), screenLine);
       it != std::sregex_iterator(); ++it) {
    const std::string screen = (*it)[1];
    if (std::regex_search(screen, std::regex("-(ConfirmPopup|RefuelPopup|RefuelScreen|RateOurGamePopup|DailyBonusPopup|SalePopup|SpecialOfferPopup|InfoPopup)$")) ||
        screen == "Interstitial" || screen == "RewardedVideo")
      continue;
    if (shown.empty() || shown.back() != screen) shown.push_back(screen);
  }
  // After the shop, each race, the board, the lap watched from it and the customizer.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "MainMenu"), 9) << output;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), raceLine);
       it != std::sregex_iterator(); ++it)
    raced.push_back((*it)[1]);
  std::ifstream lines(dir / "analytics.jsonl");
  for (std::string line; std::getline(lines, line);) {
    const auto event = nlohmann::json::parse(line);
    if (event["event"] == "screen_view") viewed.push_back(event["parameters"]["screen_name"]);
    if (event["event"] == "race_finished") {
      finished.push_back(event["parameters"]["track"]);
      EXPECT_GT(event["parameters"]["time"].get<double>(), 10.0) << line;
      EXPECT_TRUE(event["parameters"]["controls"].is_number_integer()) << line;
    }
  }
  // The start-up is one screen view, its scene's, however many popups it asks the player.
  ASSERT_FALSE(viewed.empty());
  EXPECT_EQ(viewed.front(), "Intro");
  const auto menu = std::find(shown.begin(), shown.end(), "MainMenu");
  EXPECT_EQ(std::vector<std::string>(viewed.begin() + 1, viewed.end()), std::vector<std::string>(menu, shown.end()));
  EXPECT_EQ(finished, raced);
  // The track loader asked this server for the ghosts of each race.
  EXPECT_GE(Count(server.Log(), "ghosts/"), 3) << server.Log();
}

// The scripted tour (every menu screen, a race with its results and lap analysis, the
// shop, the customizer) at one window size, headless: the UI model's layout report must
// find every text and control inside its panel and the window on every screen shown.
class TourAtWindowSize : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TourAtWindowSize, EveryScreenLaysOutInsideItsPanelsAndTheWindow) {
  const auto [width, height] = GetParam();
  const fs::path dir = fs::path(REDIRAR_TEST_BINARY_DIR) / ("tour-" + std::to_string(width) + "x" + std::to_string(height));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string store = "sqlite:" + (dir / "store.db").string();
  ServerProcess server(REDIRAR_SERVER_BINARY, store, REDIRAR_CONTENT_DIR,
                       {"--game-version", REDIRAR_GAME_VERSION, "--rate-limit", "0"});
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  const std::string command =
      GameCommand(server,
                  "--autoplay 1 --tour --check-layout --headless --window-size " + std::to_string(width) + " " +
                      std::to_string(height) + " --data-dir '" + (dir / "data").string() + "'",
                  out, err);
  const int status = std::system(command.c_str());
  const std::string output = ReadAll(out);
  EXPECT_EQ(Count(output, "layout fault: "), 0) << output;
  ASSERT_EQ(status, 0) << output << ReadAll(err);
  EXPECT_NE(output.find("autoplay: 2 races, every step worked"), std::string::npos) << output;
  // The screens the check looked at: the start-up, every menu screen, the race's end and
  // the customizer.
  for (const char* screen : {"NicknamePopup", "MainMenu", "Options", "Profile", "Leaderboards", "Trophies", "Credits",
                             "Achievements", "Shop", "Race", "Tracks", "Track", "Results", "LapAnalysis",
                             "TrackLeaderboards", "CustomizerParts"})
    EXPECT_NE(output.find(std::string("layout checked: ") + screen + "\n"), std::string::npos) << screen << "\n" << output;
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, TourAtWindowSize,
                         ::testing::Values(std::pair{800, 600}, std::pair{1280, 720}, std::pair{1920, 1080},
                                           std::pair{2560, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
