// The real redirar-server binary on a loopback port over TLS, against a
// temporary SQLite file and (with REDIRAR_TEST_PG_URL) a PostgreSQL schema,
// driven the way the game drives it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "saves/base64.h"
#include "saves/ghost_file.h"
#include "store/store.h"
#include "store/test_database.h"
#include "testing/lap_ghost.h"
#include "testing/server_process.h"

namespace Redirar::Server {
namespace {

using nlohmann::json;
using Store::TestDatabase;
namespace fs = std::filesystem;

using Testing::Secrets;
Testing::TestSecrets& TheSecrets() { return Secrets(); }

// The tests' expected prices, track counts and starter items come from the catalogue in this
// directory. Changing that data means changing the numbers asserted below.
const std::string kContent = std::string(REDIRAR_TEST_SOURCE_DIR) + "/testdata";

class ServerProcess : public Testing::ServerProcess {
 public:
  // No daily bonus, so a balance read through the intro is the balance the test made.
  // These tests are about the game's rules, so they act for players without keys,
  // as a game from before keys does; PlayerKeyTest is about the keys themselves.
  explicit ServerProcess(const std::string& store_url, std::vector<std::string> extra = {}, bool keyless = true)
      : Testing::ServerProcess(REDIRAR_SERVER_BINARY, store_url, kContent, WithDefaults(std::move(extra), keyless)) {}

 private:
  // The defaults come first and the test's own arguments last. --daily-bonus takes as many values
  // as follow it, so extra has to begin with an option name or its first word would be read as
  // another day's coins.
  static std::vector<std::string> WithDefaults(std::vector<std::string> extra, bool keyless) {
    std::vector<std::string> args{"--daily-bonus", "0", "0", "0", "0", "0"};
    if (keyless) args.push_back("--accept-keyless-requests");
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

// A ghost file of a lap on the track that ends at `ms`.
std::string Ghost(std::int64_t ms, std::int64_t track = 1) { return Testing::LapGhost(track, ms); }

// Runs each test once for each kind of database, with a fresh database and a server process of its
// own, so ids, ranks and balances start from nothing. The helpers speak HTTP like the game, except
// GiveCoins, which writes to the store directly.
class ServerTest : public ::testing::TestWithParam<TestDatabase::Kind> {
 protected:
  void SetUp() override {
    db_ = TestDatabase::Create(GetParam());
    // Skipping in SetUp keeps the test body from running, so the bodies may use server_ without
    // checking it.
    if (!db_) GTEST_SKIP() << "REDIRAR_TEST_PG_URL is not set: PostgreSQL server tests skipped";
    server_ = std::make_unique<ServerProcess>(db_->url());
  }

  httplib::Result Get(const std::string& path) { return server_->Client()->Get(path.c_str()); }
  httplib::Result Post(const std::string& path, const json& body) {
    return server_->Client()->Post(path.c_str(), body.dump(), "application/json");
  }

  // A device account; returns its id.
  std::int64_t NewPlayer(const std::string& nickname, int country) {
    // The device id is built from the nickname, which lets tests look the account up as "dev-Ana".
    // Within one test a nickname can be used once: the same device again signs in with 200, and
    // the check for 201 below would fail.
    auto r = Post("/users/devices", {{"gid", ""}, {"device_id", "dev-" + nickname}, {"nickname", nickname},
                                     {"country", std::to_string(country)}, {"profile", ""}, {"unlocked_tracks", {1}}});
    EXPECT_EQ(r->status, 201) << r->body;
    return json::parse(r->body).at("id").get<std::int64_t>();
  }

  // Without a ghost given, a time under the tracks' upload limit (90 s) carries its lap, as the game's does.
  httplib::Result Race(std::int64_t user, int track, std::int64_t ms, std::optional<Testing::Lap> given = std::nullopt) {
    // A lap given by the caller wins. Otherwise 54000 gets a generated lap with ghost and splits,
    // while 95000 is past the limit and goes without.
    Testing::Lap lap = given ? *given : ms < 90000 ? Testing::MakeLap(track, ms) : Testing::Lap{};
    const std::string& ghost = lap.ghost;
    json splits = lap.splits;
    // trophies and coins are sent empty on purpose: what a race earns is worked out by the server,
    // and the tests read it back from the balance.
    return Post("/finishedraces", {{"user", user}, {"track", track}, {"time", ms}, {"split_times", splits},
                                   {"trophies", json::array()}, {"coins", json::array()}, {"ghost", ghost}});
  }

  // Opens the test's database beside the running server and changes the balance there, so a test
  // can set up money without first winning it.
  void GiveCoins(std::int64_t user, std::int64_t coins) {
    auto store = Store::Store::Open(db_->url(), 1);
    store->Write([&](Store::StoreTx& tx) { tx.AddCoins(user, coins); });
  }

  // Reads the balance through the game's start-up request. In the date, %2B is the plus sign of
  // the time zone, since a bare plus in a query is read as a space.
  std::int64_t Coins(std::int64_t user) {
    auto r = Get("/intros/" + std::to_string(user) + "?date=2024-05-04T18%3A30%3A00%2B02%3A00");
    EXPECT_EQ(r->status, 200) << r->body;
    return json::parse(r->body).at("coins").get<std::int64_t>();
  }

  // Members are destroyed in reverse order, so the server goes before the database it uses. Keep
  // db_ declared first.
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_P(ServerTest, CredentialsAreCheckedOnEveryEndpointButHealth) {
  EXPECT_EQ(server_->Client("wrong")->Get("/users/x/device")->status, 401);
  // The health check answers whatever the credentials are, so a monitor needs no password.
  auto r = server_->Client("wrong")->Get("/healthz");
  EXPECT_EQ(r->status, 200);
  // A refusal for wrong credentials has the same JSON error body as the other refusals.
  EXPECT_EQ(json::parse(server_->Client("wrong")->Get("/intros/1?date=x")->body).count("error"), 1u);
}

TEST_P(ServerTest, AccountsCreateSignInConflictAndLink) {
  auto id = NewPlayer("Ana", 5);
  EXPECT_EQ(Get("/users/dev-Ana/device")->status, 200);
  // An unknown device or games-service id is answered with 400, not 404. g-77 is asked for here
  // before it is linked further down, where the same look-up succeeds.
  EXPECT_EQ(Get("/users/dev-nobody/device")->status, 400);
  EXPECT_EQ(Get("/users/g-77/googleplay")->status, 400);
  // The same device again signs in to the same account.
  auto again = Post("/users/devices", {{"gid", ""}, {"device_id", "dev-Ana"}, {"nickname", "Ana"}, {"country", "5"},
                                       {"profile", ""}, {"unlocked_tracks", json::array()}});
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(json::parse(again->body)["id"], id);
  // Another account asks for "ANA" while "Ana" exists. The 409 shows that nicknames are compared
  // without regard to case.
  auto taken = Post("/users", {{"gid", "g-1"}, {"device_id", ""}, {"nickname", "ANA"}, {"country", "3"},
                               {"profile", ""}, {"unlocked_tracks", json::array()}});
  EXPECT_EQ(taken->status, 409) << taken->body;
  // Linking adds a second way into the same account: the look-up by g-77 afterwards must give the
  // id the device created, with nickname and country unchanged.
  auto linked = Post("/users/" + std::to_string(id) + "/links", {{"gid", "g-77"}});
  EXPECT_EQ(linked->status, 201) << linked->body;
  auto gp = Get("/users/g-77/googleplay");
  ASSERT_EQ(gp->status, 200);
  auto user = json::parse(gp->body);
  EXPECT_EQ(user["id"], id);
  EXPECT_EQ(user["nickname"], "Ana");
  // The country is sent as the text "5" at creation and comes back as a number.
  EXPECT_EQ(user["country"], 5);
  EXPECT_EQ(Post("/users/999/links", {{"gid", "g-78"}})->status, 400);
  // The request is well formed JSON for an existing player, but the profile cannot be decoded,
  // hence 422 and not 400.
  EXPECT_EQ(Post("/users/" + std::to_string(id), {{"profile", "not base64!"}})->status, 422);

  // A new player's intro is compared with the test catalogue: the starter decals and the car's
  // first look are there before anything has been bought.
  auto intro = json::parse(Get("/intros/" + std::to_string(id) + "?date=2024-05-04T18%3A30%3A00%2B02%3A00")->body);
  EXPECT_EQ(intro["game_version"], "1.2.3");
  EXPECT_EQ(intro["user_id"], id);
  EXPECT_EQ(intro["tracks"].size(), 3u);  // the disabled track is left out
  EXPECT_EQ(intro["customizations"]["decals"], json({1, 25, 27}));
  EXPECT_EQ(intro["skins"]["car_body"], json({{"decal", 1}, {"colors", {1, 2}}, {"addon", 1}}));
  EXPECT_EQ(Get("/intros/" + std::to_string(id) + "?date=yesterday")->status, 400);
}

TEST_P(ServerTest, RacesSetRecordsPayTrophiesOnceAndRankPlayers) {
  auto ana = NewPlayer("Ana", 5), bo = NewPlayer("Bo", 5), cy = NewPlayer("Cy", 7);
  // The laps are kept in variables so that the ghosts and split times served later can be compared
  // with exactly what was uploaded.
  const Testing::Lap ana54 = Testing::MakeLap(1, 54000), cy52 = Testing::MakeLap(1, 52000),
                     bo54 = Testing::MakeLap(1, 54000);
  auto first = Race(ana, 1, 54000, ana54);
  ASSERT_EQ(first->status, 201) << first->body;
  auto up = json::parse(first->body);
  EXPECT_EQ(up["world_record"], 54000);
  EXPECT_EQ(up["national_record"], 54000);
  EXPECT_EQ(up["player"]["world_position"], 1);
  EXPECT_EQ(up["player"]["national_position"], 1);
  EXPECT_EQ(Coins(ana), 700);  // bronze, silver and gold
  EXPECT_EQ(Race(ana, 1, 54000)->status, 201);  // the same time again pays nothing
  EXPECT_EQ(Coins(ana), 700);
  // The slower lap is accepted, but the reply still gives the player's best, 54000, and no trophy
  // is paid a second time.
  auto slower = json::parse(Race(ana, 1, 58000)->body);
  EXPECT_EQ(slower["player"]["time"], 54000);
  EXPECT_EQ(Coins(ana), 700);

  ASSERT_EQ(Race(cy, 1, 52000, cy52)->status, 201);
  ASSERT_EQ(Race(bo, 1, 54000, bo54)->status, 201);  // ties Ana, later
  // Equal times rank by who set them first. The order is Cy 52000, Ana 54000, Bo 54000, so Bo is
  // third in the world and, with Cy in country 7, second in country 5.
  auto pos = json::parse(Get("/positions/" + std::to_string(bo) + "/tracks/1")->body);
  EXPECT_EQ(pos["world_position"], 3);
  EXPECT_EQ(pos["national_position"], 2);
  EXPECT_EQ(pos["world_record"], 52000);
  EXPECT_EQ(pos["user_name"], "Bo");
  EXPECT_EQ(Get("/positions/" + std::to_string(bo) + "/tracks/2")->status, 404);  // no time: never a 200 with 0

  auto national = json::parse(Get("/leaderboards/1?offset=0&limit=20&country=5")->body);
  ASSERT_EQ(national.size(), 2u);
  EXPECT_EQ(national[0]["player"], "Ana");
  EXPECT_EQ(national[1]["rank"], 2);
  // pb, wr and nr choose which ghosts are sent. Cy holds the world record, and Ana the record of
  // Bo's country because she set the tied time before him.
  auto ghosts = json::parse(Get("/ghosts/" + std::to_string(bo) + "/tracks/1?pb=1&wr=1&nr=1")->body);
  EXPECT_EQ(ghosts["world"], cy52.ghost);
  EXPECT_EQ(ghosts["national"], ana54.ghost);
  EXPECT_EQ(ghosts["personal"], bo54.ghost);  // Bo's own lap
  EXPECT_EQ(ghosts["world_skins"], json::parse(Get("/customizations/" + std::to_string(cy))->body));

  // Any row of a board comes with the look its owner races in: Ana paints her body.
  ASSERT_EQ(Post("/transactions", {{"user", ana}, {"value", -100}, {"type", "decal"}, {"data", {{"decal", 8}}}})->status, 201);
  // Starts from the look the server has stored and replaces the body alone, so the wheels and
  // helmet stay as they were. Decal 8 can be worn because Ana has just bought it.
  json look = json::parse(Get("/customizations/" + std::to_string(ana))->body);
  look["car_body"] = {{"decal", 8}, {"colors", {1, 2, 2}}, {"addon", 1}};
  ASSERT_EQ(Post("/customizations/" + std::to_string(ana), look)->status, 200) << look;
  // A rank is counted within the board that was asked for: rank 2 is Ana in the world but Bo in
  // country 5, and country 7 has no second player, so it gives 404. A rank that is zero or no
  // number is a malformed request and gives 400.
  const struct {
    std::string query;
    int status;
    std::string player;
    std::int64_t time;
  } rivals[] = {
      {"rank=2", 200, "Ana", 54000},        {"rank=3", 200, "Bo", 54000},  {"rank=2&country=5", 200, "Bo", 54000},
      {"rank=1&country=7", 200, "Cy", 52000}, {"rank=4", 404, "", 0},      {"rank=2&country=7", 404, "", 0},
      {"rank=0", 400, "", 0},               {"rank=x", 400, "", 0},
  };
  for (const auto& r : rivals) {
    auto reply = Get("/ghosts/" + std::to_string(bo) + "/tracks/1?pb=0&wr=0&nr=0&" + r.query);
    ASSERT_EQ(reply->status, r.status) << r.query << reply->body;
    if (r.status != 200) continue;
    auto g = json::parse(reply->body);
    EXPECT_EQ(g["rival_player"], r.player) << r.query;
    EXPECT_EQ(g["rival_time"], r.time) << r.query;
    // "rank=" is five characters long, so the number starts at index 5. stoi stops at the
    // ampersand, so "rank=2&country=5" gives 2.
    EXPECT_EQ(g["rival_rank"], std::stoi(r.query.substr(5))) << r.query;
    EXPECT_EQ(g["world"], "");  // only what was asked for
    if (r.player == "Ana") {
      EXPECT_EQ(g["rival"], ana54.ghost);
      EXPECT_EQ(g["rival_skins"], look);
    }
  }

  auto trophies = json::parse(Get("/positions/" + std::to_string(cy) + "/trophies")->body);
  EXPECT_EQ(trophies["trophies"], 3);
  EXPECT_EQ(trophies["world_players"], 3);
  auto intro = json::parse(Get("/intros/" + std::to_string(cy) + "?date=2024-05-04T18%3A30%3A00%2B02%3A00")->body);
  // A trophy is pending until the player has been shown it. The "seen" request clears pending and
  // leaves earned alone.
  EXPECT_EQ(intro["trophies"]["gold"], json({{"earned", 1}, {"pending", 1}}));
  EXPECT_EQ(Get("/trophies/" + std::to_string(cy) + "/seen")->status, 201);
  intro = json::parse(Get("/intros/" + std::to_string(cy) + "?date=2024-05-04T18%3A30%3A00%2B02%3A00")->body);
  EXPECT_EQ(intro["trophies"]["gold"]["pending"], 0);
  // The splits uploaded with the best lap come back in the intro, under the player's entry of the
  // first track.
  EXPECT_EQ(intro["tracks"][0]["player"]["split_times"], json(cy52.splits));
}

TEST_P(ServerTest, ALeaderboardPageRanks21To40) {
  std::vector<std::int64_t> players;
  for (int i = 0; i < 45; ++i) {
    auto id = NewPlayer("P" + std::to_string(i), 1 + i % 2);
    // Times rise by 10 ms for each player, so player i has rank i + 1. With offset 20 the page
    // starts at P20, rank 21, and its last row is i = 39: 70000 + 390 = 70390 at rank 40.
    auto r = Race(id, 1, 70000 + i * 10);
    ASSERT_EQ(r->status, 201) << r->body;
  }
  auto page = json::parse(Get("/leaderboards/1?offset=20&limit=20&country=")->body);
  ASSERT_EQ(page.size(), 20u);
  EXPECT_EQ(page[0]["rank"], 21);
  EXPECT_EQ(page[0]["player"], "P20");
  EXPECT_EQ(page[19]["rank"], 40);
  EXPECT_EQ(page[19]["time"], 70390);
  // user_id=1 relies on the database being new, where the first player created gets id 1. An empty
  // country asks for the world board.
  auto multi = json::parse(Get("/leaderboard/multiplayer?user_id=1&offset=0&limit=10&country=")->body);
  EXPECT_EQ(multi["leaderboard"].size(), 10u);
  EXPECT_EQ(multi["user"]["user_position"], 1);
}

// Each upload here must be refused before it has an effect; the last two lines check that neither
// a time nor any coins were left behind.
TEST_P(ServerTest, ADamagedGhostOrAnImpossibleLapIsRefusedAndNothingIsStoredOrPaid) {
  auto id = NewPlayer("Dee", 2);
  std::string ghost = Ghost(54000);
  std::string damaged = ghost;
  // Swaps one character for another that base64 also allows, so the text still decodes and the
  // damage has to be found in the ghost itself.
  damaged[30] = damaged[30] == 'A' ? 'B' : 'A';
  // Three ways to be wrong: damaged content, text that is not base64, and an intact ghost of 53000
  // uploaded with a claimed time of 54000.
  for (const std::string& bad : {damaged, std::string("@@@"), Ghost(53000)}) {
    auto r = Race(id, 1, 54000, Testing::Lap{bad, {}});
    EXPECT_EQ(r->status, 422) << r->body;
    EXPECT_TRUE(json::parse(r->body).contains("error"));
  }
  // Impossible laps: a 1 ms lap with two samples, a 2 ms time with no ghost at all.
  CarDataCollection two;
  CarData start;
  start.rotation = {0, 0, 0, 1};
  two.StartPosition(start);
  // The second sample lies at 0.001 s, which agrees with the claimed time of 1 ms. The upload
  // therefore cannot be refused for a mismatch between ghost and time, and the check for "grid" in
  // the reason shows that the lap itself was judged.
  for (float t : {0.0005f, 0.001f}) {
    CarData d = start;
    d.raceTime = t;
    two.AddData(d);
  }
  Kestrix::Saves::GhostFile file(two, Kestrix::Saves::GhostFileCompression::LZ4);
  auto forged =
      Race(id, 1, 1, Testing::Lap{Kestrix::Saves::EncodeBase64(Kestrix::Saves::GhostFileSerializer::Default().serialize(file)), {}});
  EXPECT_EQ(forged->status, 422);
  EXPECT_NE(json::parse(forged->body)["error"].get<std::string>().find("grid"), std::string::npos) << forged->body;
  // Leaving the ghost out does not get round the lap check: a time under the upload limit has to
  // bring one.
  auto bare = Race(id, 1, 2, Testing::Lap{});
  EXPECT_EQ(bare->status, 422);
  EXPECT_EQ(json::parse(bare->body)["error"], "a time under the track's upload limit must carry its ghost");
  EXPECT_EQ(Get("/positions/" + std::to_string(id) + "/tracks/1")->status, 404);
  EXPECT_EQ(Coins(id), 0);
}

TEST_P(ServerTest, UnlocksChargeTheCataloguePriceOnceAndRefuseShortBalances) {
  auto id = NewPlayer("Eve", 3);
  // The value is the price as a negative number, and data names the item under its own type, for
  // example {"track": 2}.
  auto buy = [&](const std::string& type, int item, int price) {
    return Post("/transactions", {{"user", id}, {"value", -price}, {"type", type}, {"data", {{type, item}}}});
  };
  // The player has no coins yet, so a correct price is refused with 402.
  EXPECT_EQ(buy("track", 2, 500)->status, 402);
  GiveCoins(id, 700);
  // 700 coins would cover the purchase, but the price must match the catalogue, so the client
  // cannot choose what it pays.
  EXPECT_EQ(buy("track", 2, 400)->status, 422);  // not the catalogue price
  auto first = buy("track", 2, 500);
  EXPECT_EQ(first->status, 201);
  EXPECT_EQ(json::parse(first->body)["value"], -500);
  EXPECT_EQ(json::parse(first->body)["coins"], Coins(id)) << "the balance after the purchase";
  // A retry after a lost reply costs nothing again and answers with what the first charged.
  auto retry = buy("track", 2, 500);
  EXPECT_EQ(retry->status, 201);
  EXPECT_EQ(json::parse(retry->body)["value"], -500);
  EXPECT_EQ(json::parse(retry->body)["coins"], Coins(id));
  // The running balance is 700 - 500 = 200, and the retry took nothing. Decal 8 and color 6 then
  // cost 100 and 60, which leaves the 40 checked below.
  EXPECT_EQ(Coins(id), 200);
  EXPECT_EQ(buy("decal", 8, 100)->status, 201);
  EXPECT_EQ(buy("color", 6, 60)->status, 201);
  EXPECT_EQ(buy("addon", 2, 250)->status, 402);
  // Decal 99 is not in the catalogue. That gives 422, while an item that exists but costs too much
  // gives 402.
  EXPECT_EQ(buy("decal", 99, 1)->status, 422);
  EXPECT_EQ(buy("difficulty", 2, 3000)->status, 402);
  EXPECT_EQ(Coins(id), 40);
  auto unlocked = json::parse(Get("/customizations/" + std::to_string(id) + "/unlocked")->body);
  EXPECT_EQ(unlocked["decals"], json({1, 8, 25, 27}));
  // Decal 8 and color 6 were bought above and the other parts are starter items, so this look is
  // accepted. With addon 2, whose purchase failed, the same look is refused.
  json skins = {{"car_body", {{"decal", 8}, {"colors", {1, 6, 2}}, {"addon", 1}}},
                {"wheels", {{"decal", 27}, {"colors", {4}}, {"addon", 11}}},
                {"helmet", {{"decal", 25}, {"colors", {3}}, {"addon", 0}}}};
  EXPECT_EQ(Post("/customizations/" + std::to_string(id), skins)->status, 200);
  EXPECT_EQ(json::parse(Get("/customizations/" + std::to_string(id))->body), skins);
  skins["car_body"]["addon"] = 2;  // not owned
  EXPECT_EQ(Post("/customizations/" + std::to_string(id), skins)->status, 422);
  auto intro = json::parse(Get("/intros/" + std::to_string(id) + "?date=2024-05-04T18%3A30%3A00%2B02%3A00")->body);
  // The list counts from 0, so entry 1 is track 2, the one bought above.
  EXPECT_EQ(intro["tracks"][1]["unlocked"], true);
}

TEST_P(ServerTest, PushSubscriptionsAndPromotions) {
  auto id = NewPlayer("Fay", 4);
  auto sub = Post("/onesignalusers", {{"user", id}, {"osid", "os-1"}});
  ASSERT_EQ(sub->status, 201);
  auto sid = json::parse(sub->body)["id"].get<std::int64_t>();
  auto intro = json::parse(Get("/intros/" + std::to_string(id) + "?date=2024-05-04T18%3A30%3A00%2B02%3A00")->body);
  EXPECT_EQ(intro["onesignal"], json({{{"id", sid}, {"osid", "os-1"}}}));
  // The first delete removes the subscription; the second finds nothing and answers 404.
  EXPECT_EQ(server_->Client()->Delete(("/onesignalusers/" + std::to_string(sid)).c_str())->status, 200);
  EXPECT_EQ(server_->Client()->Delete(("/onesignalusers/" + std::to_string(sid)).c_str())->status, 404);

  // With no promotion to show, the reply holds an empty list and not null.
  EXPECT_EQ(json::parse(Get("/promos/" + std::to_string(id) + "/next")->body)["promo"], json::array());
  {
    // Written straight to the store, with the picture as hex text: 89504e47 is served below as the
    // four bytes 89, P, N and G.
    auto store = Store::Store::Open(db_->url(), 1);
    store->Write([](Store::StoreTx& tx) {
      tx.InsertPromo({0, "Race", "now", "https://example.org", 3000, 30000, "89504e47", "image/png", 0, 4102444800});
    });
  }
  auto next = json::parse(Get("/promos/" + std::to_string(id) + "/next")->body);
  ASSERT_EQ(next["promo"].size(), 1u);
  auto pid = next["promo"][0]["id"].get<std::int64_t>();
  EXPECT_EQ(next["promo"][0]["after"], 30000);
  auto bg = Get("/promos/" + std::to_string(pid) + "/background");
  EXPECT_EQ(bg->status, 200);
  EXPECT_EQ(bg->body, std::string("\x89PNG"));
  EXPECT_EQ(Get("/promos/999/background")->status, 404);
  // A report of one view and one click is taken, five views in one report are refused as
  // malformed, and a promotion that does not exist gives 422.
  EXPECT_EQ(Post("/promos", {{"promo", pid}, {"user", id}, {"views", 1}, {"clicks", 1}})->status, 200);
  EXPECT_EQ(Post("/promos", {{"promo", pid}, {"user", id}, {"views", 5}, {"clicks", 1}})->status, 400);
  EXPECT_EQ(Post("/promos", {{"promo", 999}, {"user", id}, {"views", 1}, {"clicks", 0}})->status, 422);
}

TEST_P(ServerTest, BadInputGetsAReasonNeverAServerError) {
  auto id = NewPlayer("Gus", 1);
  struct Case { std::string path, body; int want; };
  const std::string user = std::to_string(id);
  // 400 is for a request that cannot be read or whose fields make no sense, such as a split of
  // 6000 in a lap of 5000, or a time too large for 64 bits. 422 is for a readable request that the
  // game refuses, such as one for track 77.
  const Case cases[] = {
      {"/finishedraces", "{not json", 400},
      {"/finishedraces", "[1,2]", 400},
      {"/finishedraces", R"({"user":"1","track":1,"time":1,"split_times":[],"trophies":[],"coins":[],"ghost":""})", 400},
      {"/finishedraces", R"({"user":)" + user + R"(,"track":1,"time":-5,"split_times":[],"trophies":[],"coins":[],"ghost":""})", 400},
      {"/finishedraces", R"({"user":)" + user + R"(,"track":1,"time":99999999999999999999,"split_times":[],"trophies":[],"coins":[],"ghost":""})", 400},
      {"/finishedraces", R"({"user":)" + user + R"(,"track":77,"time":5000,"split_times":[],"trophies":[],"coins":[],"ghost":""})", 422},
      {"/finishedraces", R"({"user":)" + user + R"(,"track":1,"time":5000,"split_times":[6000],"trophies":[],"coins":[],"ghost":""})", 400},
      {"/finishedraces", R"({"user":424242,"track":1,"time":5000,"split_times":[],"trophies":[],"coins":[],"ghost":""})", 400},
      {"/transactions", R"({"user":)" + user + R"(,"value":-1,"type":"in-app-purchase","data":{}})", 400},
      {"/transactions", R"({"user":)" + user + R"(,"value":-500,"type":"track","data":{"track":-2}})", 400},
      {"/users/devices", R"({"gid":"","device_id":"d","nickname":"","country":"1","profile":"","unlocked_tracks":[]})", 400},
      {"/users/devices", R"({"gid":"","device_id":"d","nickname":"x","country":"one","profile":"","unlocked_tracks":[]})", 400},
      {"/users/abc", R"({"profile":""})", 400},
      {"/onesignalusers", R"({"user":)" + user + R"(,"osid":""})", 400},
  };
  for (const Case& c : cases) {
    // Sends the text as it stands instead of using the Post helper, because some of the bodies are
    // deliberately not JSON.
    auto r = server_->Client()->Post(c.path.c_str(), c.body, "application/json");
    EXPECT_EQ(r->status, c.want) << c.path << " " << c.body << " -> " << r->body;
    // Parsing without exceptions gives a discarded value for a body that is not JSON, so the check
    // fails with a message and the remaining cases still run.
    EXPECT_TRUE(json::parse(r->body, nullptr, false).contains("error")) << r->body;
  }
  EXPECT_EQ(Get("/positions/x/tracks/1")->status, 400);
  EXPECT_EQ(Get("/ghosts/1/tracks/1?pb=2&wr=0&nr=0")->status, 400);
  auto board = Get("/leaderboards/1?offset=-1&limit=20&country=");
  EXPECT_EQ(board->status, 400);
  EXPECT_EQ(board->body, "[]");  // the game reads this body as a list whatever the code
  // Since the body has to stay a list, the reason for the refusal travels in a header.
  EXPECT_FALSE(board->get_header_value("X-Redirar-Error").empty());
  // 3 MiB is over the default body limit of 2 MiB. The answer must be 413 with the usual JSON
  // error, although the body itself is nothing but spaces.
  auto huge = server_->Client()->Post("/finishedraces", std::string(3 * 1024 * 1024, ' '), "application/json");
  EXPECT_EQ(huge->status, 413);
  EXPECT_TRUE(json::parse(huge->body).contains("error"));
}

TEST_P(ServerTest, ConcurrentPurchasesFromTwoProcessesNeverOverdraw) {
  ServerProcess second(db_->url());
  auto id = NewPlayer("Hal", 1);
  GiveCoins(id, 1000);
  // 50 purchases of two items from both processes at once: each is paid once.
  std::atomic<int> ok{0}, short_of{0}, other{0};
  // i % 2 picks the process and i % 4 the item: 0 and 1 buy the decal, 2 and 3 the color. Each
  // item is thus requested through both servers, so a lock inside one process would not be enough
  // to pass.
  std::vector<std::thread> threads;
  for (int i = 0; i < 50; ++i) {
    threads.emplace_back([&, i] {
      const ServerProcess& target = i % 2 ? second : *server_;
      bool decal = i % 4 < 2;
      json body = {{"user", id}, {"value", decal ? -100 : -60}, {"type", decal ? "decal" : "color"},
                   {"data", {{decal ? "decal" : "color", decal ? 8 : 6}}}};
      auto r = target.Client()->Post("/transactions", body.dump(), "application/json");
      if (r && r->status == 201) ++ok;
      else if (r && r->status == 402) ++short_of;
      else ++other;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(other.load(), 0);
  // Requests for an item already owned also answer 201 and charge nothing, so all 50 succeed
  // although two were paid for.
  EXPECT_EQ(ok.load(), 50);
  EXPECT_EQ(Coins(id), 1000 - 100 - 60);

  // A balance that covers only some of five items, each asked for ten times at once:
  // whatever was bought was paid exactly once and the balance never went below 0.
  auto poor = NewPlayer("Ivy", 1);
  GiveCoins(poor, 400);
  struct Item { const char* type; int id; int price; };
  // Together the items cost 960 and the balance is 400, so some must be refused; the track at 500
  // can never be bought. i % 5 picks the item and i % 2 the process, so each item is tried five
  // times through each server.
  const Item items[] = {{"decal", 8, 100}, {"addon", 2, 250}, {"color", 5, 50}, {"color", 6, 60}, {"track", 2, 500}};
  threads.clear();
  for (int i = 0; i < 50; ++i) {
    threads.emplace_back([&, i] {
      const Item& it = items[i % 5];
      json body = {{"user", poor}, {"value", -it.price}, {"type", it.type}, {"data", {{it.type, it.id}}}};
      (i % 2 ? second : *server_).Client()->Post("/transactions", body.dump(), "application/json");
    });
  }
  for (auto& t : threads) t.join();
  auto unlocked = json::parse(Get("/customizations/" + std::to_string(poor) + "/unlocked")->body);
  auto intro = json::parse(Get("/intros/" + std::to_string(poor) + "?date=2024-05-04T18%3A30%3A00%2B02%3A00")->body);
  // The unlocked list is named by the plural, "decal" becoming "decals". Ownership of track 2 is
  // read from the intro's track list.
  auto owns = [&](const Item& it) {
    if (std::string(it.type) == "track") return intro["tracks"][1]["unlocked"].get<bool>();
    auto& list = unlocked[std::string(it.type) + "s"];
    return std::find(list.begin(), list.end(), it.id) != list.end();
  };
  // Which items win depends on timing, so the balance is checked against what is owned. If the
  // decal and both colors got in first, 210 is spent and 190 left, and the addon at 250 is
  // refused. A double charge or an unpaid item would break the equality.
  std::int64_t spent = 0;
  for (const Item& it : items)
    if (owns(it)) spent += it.price;
  EXPECT_GT(spent, 0);
  EXPECT_EQ(intro["coins"].get<std::int64_t>(), 400 - spent);
}

TEST_P(ServerTest, ConcurrentJoinsThroughTwoProcessesFillRoomsOldestFirstNeverBeyondTheirSize) {
  ServerProcess second(db_->url());
  std::vector<std::int64_t> players;
  for (int i = 0; i < 24; ++i) players.push_back(NewPlayer("R" + std::to_string(i), 1));
  // Each thread writes its own element of a vector that is not resized while they run, so no lock
  // is needed. A join that failed leaves its element null, which the loop below reports.
  std::vector<json> replies(players.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < players.size(); ++i)
    threads.emplace_back([&, i] {
      auto r = (i % 2 ? second : *server_).Client()->Get(("/rooms/find?user_id=" + std::to_string(players[i])).c_str());
      if (r && r->status == 201) replies[i] = json::parse(r->body);
    });
  for (auto& t : threads) t.join();
  std::map<std::int64_t, std::set<std::int64_t>> seated;
  for (std::size_t i = 0; i < players.size(); ++i) {
    ASSERT_TRUE(replies[i].is_object()) << "player " << i << " found no room";
    seated[replies[i]["id"].get<std::int64_t>()].insert(players[i]);
  }
  // Six full rooms is the tightest packing of 24 players. If two simultaneous joins each opened a
  // room where one would do, there would be more.
  EXPECT_EQ(seated.size(), 6u);  // 24 players, rooms of 4, none half empty
  for (const auto& [room, members] : seated) {
    auto r = json::parse(Get("/rooms/" + std::to_string(room))->body);
    EXPECT_EQ(r["users"].size(), 4u);
    EXPECT_EQ(members.size(), 4u);
    // A full room has a start time. It lies at most 59 seconds ahead, the largest value
    // --room-countdown accepts.
    EXPECT_GT(r["race_start_time"].get<std::int64_t>(), 0);
    EXPECT_LE(r["race_start_time"].get<std::int64_t>() - r["now"].get<std::int64_t>(), 59);
    for (const auto& u : r["users"]) EXPECT_EQ(u["fuel"], 6);  // 8 less the room's 2
  }
  EXPECT_EQ(Get("/rooms/999999")->status, 404);
  EXPECT_EQ(Get("/rooms/" + std::to_string(seated.begin()->first) + "/racetimes")->body, "[]");
}

TEST_P(ServerTest, MaintenanceFromTheCommandLineAnswers503OnEveryProcess) {
  ServerProcess second(db_->url());
  auto id = NewPlayer("Moe", 1);
  std::string out;
  // Runs the same program as a separate command that just writes the switch to the store. It needs
  // no TLS files or credentials, because Finish asks for those when serving alone.
  ASSERT_EQ(Testing::RunCommand(REDIRAR_SERVER_BINARY, {"maintenance", "on", "--store", db_->url()}, &out), 0) << out;
  // The running servers learn of the switch from the store and not at once, so the test waits
  // before it expects them to have noticed.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  for (const ServerProcess* s : {server_.get(), &second}) {
    auto r = s->Client()->Get(("/intros/" + std::to_string(id) + "?date=2024-05-04T18%3A30%3A00%2B02%3A00").c_str());
    EXPECT_EQ(r->status, 503);
    EXPECT_TRUE(json::parse(r->body).contains("error"));
    EXPECT_EQ(s->Client()->Post("/fuels/inits", json{{"user", id}}.dump(), "application/json")->status, 503);
  }
  ASSERT_EQ(Testing::RunCommand(REDIRAR_SERVER_BINARY, {"maintenance", "off", "--store", db_->url()}), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(Post("/fuels/inits", {{"user", id}})->status, 201);
  // The option accepts on or off only, so another word ends the command with an error.
  EXPECT_NE(Testing::RunCommand(REDIRAR_SERVER_BINARY, {"maintenance", "maybe", "--store", db_->url()}), 0);
}

TEST_P(ServerTest, MetricsCountRoutesAndCodesAndLogsCarryNoSecrets) {
  auto id = NewPlayer("Ned", 1);
  // Sent to be refused: the metric and the log line checked below must both show code 422 for this
  // route.
  Post("/fuels", {{"user", id}, {"source", 1}, {"amount", 5}});
  Get("/users/dev-secret-device/device");
  auto m = Get("/metrics");
  ASSERT_EQ(m->status, 200);
  // The label is the route and not the path as requested, so ids in paths neither multiply the
  // counters nor show up in them.
  EXPECT_NE(m->body.find(R"(redirar_requests_total{route="POST /fuels",code="422"} 1)"), std::string::npos) << m->body;
  EXPECT_NE(m->body.find(R"(redirar_request_duration_seconds_count{route="POST /users/devices"} 1)"), std::string::npos);
  EXPECT_NE(m->body.find("redirar_store_errors_total 0"), std::string::npos);
  // Metrics need the credentials, unlike the health check.
  EXPECT_EQ(server_->Client("wrong")->Get("/metrics")->status, 401);
  std::string log = server_->Log();
  EXPECT_NE(log.find(R"("route":"POST /fuels","code":422)"), std::string::npos) << log;
  EXPECT_NE(log.find(R"("player":)" + std::to_string(id)), std::string::npos);
  // The device id was part of a requested path above, so this also shows that the log does not
  // repeat paths as they came in.
  for (const char* secret : {"it-password", "it-test-store-key", "dev-secret-device", "Authorization"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_P(ServerTest, AnAddressOverItsRateGets429) {
  // A separate server with a tight limit on the same store; the one from SetUp keeps its own
  // settings for the other requests.
  ServerProcess limited(db_->url(), {"--rate-limit", "1", "--rate-burst", "5"});
  auto c = limited.Client();
  int ok = 0, limited_count = 0;
  for (int i = 0; i < 12; ++i) {
    auto r = c->Get("/users/x/device");
    if (r->status == 429) {
      ++limited_count;
      EXPECT_TRUE(json::parse(r->body).contains("error"));
    } else {
      ++ok;
    }
  }
  // Five requests pass on the burst, and one more for each second the loop takes. Allowing two
  // such seconds gives at most 7 passed, and so at least 12 - 7 = 5 refused.
  EXPECT_LE(ok, 7);
  EXPECT_GE(limited_count, 5);
}

TEST_P(ServerTest, AdminCommandsShowAPlayerGrantWithAReasonAndRunPromotions) {
  auto id = NewPlayer("Oli", 1);
  auto admin = [&](std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.begin(), "admin");
    // --store and --content belong to the main app and are accepted after the subcommand's own
    // arguments because the subcommands fall through to it.
    args.insert(args.end(), {"--store", db_->url(), "--content", kContent});
    return Testing::RunCommand(REDIRAR_SERVER_BINARY, args, out);
  };
  std::string out;
  ASSERT_EQ(admin({"grant-coins", std::to_string(id), "250", "--reason", "support ticket 17"}, &out), 0) << out;
  EXPECT_EQ(json::parse(out)["coins"], 250);
  ASSERT_EQ(admin({"grant-fuel", std::to_string(id), "-3", "--reason", "test"}, &out), 0);
  // A negative amount takes fuel away: the 8 a player starts with, less 3.
  EXPECT_EQ(json::parse(out)["fuel"], 5);
  ASSERT_EQ(admin({"player", std::to_string(id)}, &out), 0);
  auto shown = json::parse(out);
  EXPECT_EQ(shown["nickname"], "Oli");
  EXPECT_EQ(shown["recent_coins"].back()["data"]["reason"], "support ticket 17");
  // The player holds 250, so taking 1000 must fail instead of leaving a negative balance.
  EXPECT_NE(admin({"grant-coins", std::to_string(id), "-1000", "--reason", "too much"}), 0);
  EXPECT_NE(admin({"grant-coins", std::to_string(id), "5"}), 0);  // a reason is required
  EXPECT_NE(admin({"player", "99999"}), 0);

  auto png = TheSecrets().dir / "promo.png";
  // These eight bytes are the signature every PNG begins with; what follows is no real picture,
  // yet the command accepts it. The temporary stream closes the file at the end of the statement,
  // before the command reads it.
  std::ofstream(png, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << "pixels";
  ASSERT_EQ(admin({"promo-add", "--title", "Cup", "--body", "Race now", "--target", "https://example.org", "--image",
                   png.string()}, &out), 0) << out;
  auto promo = json::parse(out)["promo"].get<std::int64_t>();
  auto next = json::parse(Get("/promos/" + std::to_string(id) + "/next")->body);
  ASSERT_EQ(next["promo"].size(), 1u);
  EXPECT_EQ(Get("/promos/" + std::to_string(promo) + "/background")->get_header_value("Content-Type"), "image/png");
  ASSERT_EQ(admin({"promo-end", std::to_string(promo)}), 0);
  EXPECT_EQ(json::parse(Get("/promos/" + std::to_string(id) + "/next")->body)["promo"], json::array());
  auto text = TheSecrets().dir / "promo.txt";
  std::ofstream(text) << "not a picture";
  // The file exists, so the option's own check lets it through, and the refusal comes from looking
  // at its content.
  EXPECT_NE(admin({"promo-add", "--title", "x", "--body", "x", "--target", "x", "--image", text.string()}), 0);
}

TEST_P(ServerTest, AdminGrantsTrophiesThatTheIntroAndTheTrophyRankCountAndRefusesWhatNoRaceCouldWin) {
  auto id = NewPlayer("Tia", 1);
  auto other = NewPlayer("Uma", 1);
  ASSERT_EQ(Race(other, 1, 59000)->status, 201);  // a silver time: two trophies, a rank to pass
  auto admin = [&](std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.begin(), {"admin", "grant-trophies"});
    args.insert(args.end(), {"--store", db_->url(), "--content", kContent});
    return Testing::RunCommand(REDIRAR_SERVER_BINARY, args, out);
  };
  // Fetches the intro anew at each call, so the checks after a grant see the store as it is then.
  auto intro = [&] {
    return json::parse(Get("/intros/" + std::to_string(id) + "?date=2024-05-04T18%3A30%3A00%2B02%3A00")->body);
  };
  const std::string player = std::to_string(id);
  // The catalogue has three tracks, so three of a kind at most.
  const std::vector<std::vector<std::string>> refused = {
      {"99999", "--bronze", "1", "--reason", "no such player"},
      {player, "--bronze", "1"},  // a reason is required
      {player, "--reason", "nothing named"},
      {player, "--silver", "-1", "--reason", "taking"},
      {player, "--gold", "1001", "--reason", "out of range"},
      {player, "--platinum", "4", "--reason", "more than the tracks"},
      {player, "--bronze", "x", "--reason", "not a number"},
  };
  // None of these may change the player, which the count of 0 after the loop confirms for bronze.
  for (const auto& args : refused) EXPECT_NE(admin(args), 0) << args[1] << " " << args.back();
  EXPECT_EQ(intro()["trophies"]["bronze"]["earned"], 0);

  std::string out;
  ASSERT_EQ(admin({player, "--bronze", "2", "--silver", "1", "--reason", "ticket 9: the upload was lost"}, &out), 0)
      << out;
  auto shown = json::parse(out);
  EXPECT_EQ(shown["trophies"], 3);
  EXPECT_EQ(shown["coins"], 0);  // trophies only; coins are grant-coins
  EXPECT_EQ(shown["recent_coins"].back()["value"], 0);
  EXPECT_EQ(shown["recent_coins"].back()["data"]["reason"], "ticket 9: the upload was lost");
  EXPECT_EQ(shown["recent_coins"].back()["type"], "trophy");
  // The ledger entry names one kind per trophy, so two bronze and one silver appear as three
  // words.
  EXPECT_EQ(shown["recent_coins"].back()["data"]["trophies"], json({"Bronze", "Bronze", "Silver"}));
  auto tally = intro()["trophies"];
  EXPECT_EQ(tally["bronze"], json({{"earned", 2}, {"pending", 2}}));
  EXPECT_EQ(tally["silver"], json({{"earned", 1}, {"pending", 1}}));
  EXPECT_EQ(tally["gold"]["earned"], 0);
  // Three granted trophies beat the two Uma won by racing, so granted ones count in the ranking
  // like earned ones.
  auto rank = json::parse(Get("/positions/" + player + "/trophies")->body);
  EXPECT_EQ(rank["trophies"], 3);
  EXPECT_EQ(rank["world_position"], 1);

  // The cap counts what the player already holds: a third bronze fits, a fourth does not.
  EXPECT_NE(admin({player, "--bronze", "2", "--reason", "past the tracks"}), 0);
  ASSERT_EQ(admin({player, "--bronze", "1", "--reason", "the third track"}, &out), 0) << out;
  // Two bronze and one silver from before and the third bronze now make 4; the refused grant of
  // two added nothing.
  EXPECT_EQ(json::parse(out)["trophies"], 4);
}

// The server without --accept-keyless-requests: each player acts only with its own key.
class PlayerKeyTest : public ServerTest {
 protected:
  // Does not call the base SetUp, which would start a server that accepts requests without a key.
  void SetUp() override {
    db_ = TestDatabase::Create(GetParam());
    if (!db_) GTEST_SKIP() << "REDIRAR_TEST_PG_URL is not set: PostgreSQL server tests skipped";
    server_ = std::make_unique<ServerProcess>(db_->url(), std::vector<std::string>{}, false);
  }

  struct Player {
    std::int64_t id = 0;
    std::string key;
  };
  // Like NewPlayer, but keeps the key from the reply, which the later requests need.
  Player Create(const std::string& nickname, int country) {
    auto r = Post("/users/devices", {{"gid", ""}, {"device_id", "dev-" + nickname}, {"nickname", nickname},
                                     {"country", std::to_string(country)}, {"profile", ""}, {"unlocked_tracks", {1}}});
    EXPECT_EQ(r->status, 201) << r->body;
    auto j = json::parse(r->body);
    return {j.at("id").get<std::int64_t>(), j.at("key").get<std::string>()};
  }
  httplib::Result Send(const std::string& method, const std::string& path, const json& body,
                       const std::optional<std::string>& key) {
    httplib::Headers h;
    // No key means no header at all, while an empty string sends the header with nothing in it.
    // The tests need to tell these two apart.
    if (key) h.emplace("X-Player-Key", *key);
    auto c = server_->Client();
    if (method == "GET") return c->Get(path.c_str(), h);
    if (method == "DELETE") return c->Delete(path.c_str(), h);
    return c->Post(path.c_str(), h, body.dump(), "application/json");
  }
  // Everything the store holds about a player, to see that a refused request changed nothing.
  json Snapshot(std::int64_t id) {
    json j;
    // Read from the store and not through the server, since requests need a key and some of them
    // change what they read.
    auto store = Store::Store::Open(db_->url(), 1);
    store->Read([&](Store::StoreTx& tx) {
      auto u = *tx.UserById(id);
      j["user"] = {u.gid, u.device_id, u.nickname, u.profile, u.coins, u.fuel, u.fuel_init, u.skins,
                   u.trophy_total, u.bonus_day, u.free_coins_at};
      for (const auto& l : tx.Ledger(id)) j["ledger"].push_back({l.value, l.type, l.data});
      for (const auto& l : tx.FuelLedger(id)) j["fuel"].push_back({l.value, l.type});
      for (const auto& sub : tx.Subscriptions(id)) j["subs"].push_back(sub.osid);
      for (const char* kind : {"track", "difficulty", "decal", "color", "addon"}) j["owned"][kind] = tx.Owned(id, kind);
      j["times"] = tx.BestsOfUser(id).size();
      j["room"] = tx.OpenRoomOf(id).value_or(0);
    });
    return j;
  }
};

TEST_P(PlayerKeyTest, EveryRequestThatActsForAPlayerNeedsThatPlayersKey) {
  Player ana = Create("Ana", 5), bo = Create("Bo", 5);
  // With money on the account the purchase below would succeed, so it is the missing key that
  // stops it and not the balance.
  GiveCoins(ana.id, 1000);
  auto sub = Send("POST", "/onesignalusers", {{"user", ana.id}, {"osid", "os-ana"}}, ana.key);
  ASSERT_EQ(sub->status, 201) << sub->body;
  const std::string a = std::to_string(ana.id);
  const json skins = {{"car_body", {{"decal", 1}, {"colors", {1, 2}}, {"addon", 1}}},
                      {"wheels", {{"decal", 27}, {"colors", {4}}, {"addon", 11}}},
                      {"helmet", {{"decal", 25}, {"colors", {3}}, {"addon", 0}}}};
  struct Case {
    const char* method;
    std::string path;
    json body;
  };
  // The entries at index 2 and 5 are used again below with the right key, so new cases belong at
  // the end. The lap times of 95000 are over the upload limit and need no ghost.
  const Case cases[] = {
      {"POST", "/users/" + a + "/links", {{"gid", "g-thief"}}},
      {"POST", "/users/" + a, {{"profile", ""}}},
      {"GET", "/intros/" + a + "?date=2024-05-04T18%3A30%3A00%2B02%3A00", nullptr},
      {"POST", "/finishedraces", {{"user", ana.id}, {"track", 1}, {"time", 95000}, {"split_times", json::array()},
                                  {"trophies", json::array()}, {"coins", json::array()}, {"ghost", ""}}},
      {"GET", "/trophies/" + a + "/seen", nullptr},
      {"POST", "/transactions", {{"user", ana.id}, {"value", -100}, {"type", "decal"}, {"data", {{"decal", 8}}}}},
      {"POST", "/transactions/purchases", {{"user", ana.id}, {"value", 2000}, {"type", "in-app-purchase"},
                                           {"data", {{"product", "coins2000"}, {"transaction", "t-1"}, {"payload", "{}"}}}}},
      {"POST", "/transactions/freecoins", {{"user", ana.id}, {"datetime", "2024-05-04T18:30:00+02:00"}}},
      {"POST", "/fuels/inits", {{"user", ana.id}}},
      {"POST", "/fuels", {{"user", ana.id}, {"source", 6}, {"amount", -1}}},
      {"GET", "/rooms/find?user_id=" + a, nullptr},
      {"POST", "/rooms/1/racetimes", {{"user", ana.id}, {"time", 95000}, {"split_times", json::array()}, {"ghost", ""}}},
      {"DELETE", "/rooms/1/users/" + a, nullptr},
      {"GET", "/rooms/1/finish?user_id=" + a, nullptr},
      {"GET", "/customizations/" + a, nullptr},
      {"POST", "/customizations/" + a, skins},
      {"GET", "/customizations/" + a + "/unlocked", nullptr},
      {"POST", "/onesignalusers", {{"user", ana.id}, {"osid", "os-thief"}}},
      {"DELETE", "/onesignalusers/" + std::to_string(json::parse(sub->body)["id"].get<std::int64_t>()), nullptr},
      {"DELETE", "/onesignalusers/999999", nullptr},  // nobody's: refused all the same, so ids cannot be probed
      {"GET", "/promos/" + a + "/next", nullptr},
      {"POST", "/promos", {{"promo", 1}, {"user", ana.id}, {"views", 1}, {"clicks", 0}}},
  };
  // Taken after the coins and the subscription are in place, so it can be compared as a whole once
  // the refused requests are done.
  const json before = Snapshot(ana.id);
  // Each request is tried with no key, another player's valid key, an empty key and nonsense. Room
  // 1 has not been created, yet the answer is 401, so the key is checked before the room is looked
  // for.
  for (const Case& c : cases)
    for (const std::optional<std::string>& key : {std::optional<std::string>{}, std::optional<std::string>{bo.key},
                                                  std::optional<std::string>{""}, std::optional<std::string>{"x"}}) {
      auto r = Send(c.method, c.path, c.body, key);
      EXPECT_EQ(r->status, 401) << c.method << " " << c.path << " key " << key.value_or("(none)") << ": " << r->body;
    }
  EXPECT_EQ(Snapshot(ana.id), before);
  // With her own key the same requests go through.
  EXPECT_EQ(Send("POST", "/transactions", cases[5].body, ana.key)->status, 201);
  EXPECT_EQ(Send("GET", cases[2].path, nullptr, ana.key)->status, 200);
  EXPECT_EQ(Send("POST", "/users/" + a + "/links", {{"gid", "g-ana"}}, ana.key)->status, 201);
  // Public reads need no key.
  for (const std::string& path : {"/positions/" + a + "/tracks/1", "/positions/" + a + "/trophies",
                                  std::string("/leaderboards/1?offset=0&limit=20&country="), "/ghosts/" + a + "/tracks/1?pb=1&wr=1&nr=1",
                                  "/leaderboard/multiplayer?user_id=" + a + "&offset=0&limit=20&country="})
    EXPECT_NE(Send("GET", path, nullptr, std::nullopt)->status, 401) << path;
}

TEST_P(PlayerKeyTest, KeysComeOnlyWithProofOfTheDeviceOrGamesServiceId) {
  Player ana = Create("Ana", 5);
  EXPECT_EQ(ana.key.size(), 43u);
  const std::string seen = "/trophies/" + std::to_string(ana.id) + "/seen";
  // Marking trophies as seen is a cheap way to test a key: it answers 201 when the key is accepted
  // and costs the player nothing.
  auto works = [&](const std::string& key) { return Send("GET", seen, nullptr, key)->status == 201; };
  auto withProof = [&](const std::string& path, const std::string& proof) {
    return server_->Client()->Get(path.c_str(), httplib::Headers{{"X-Games-Service-Proof", proof}});
  };
  // A repeated creation after a lost reply signs the same device in again: its new key
  // replaces the one it had.
  auto again = Post("/users/devices", {{"gid", ""}, {"device_id", "dev-Ana"}, {"nickname", "Ana"}, {"country", "5"},
                                       {"profile", ""}, {"unlocked_tracks", json::array()}});
  ASSERT_EQ(again->status, 200);
  const std::string device = json::parse(again->body)["key"];
  EXPECT_NE(device, ana.key);
  EXPECT_FALSE(works(ana.key));
  EXPECT_TRUE(works(device));

  // Linking registers the games service's proof; the reply carries no key.
  auto c = server_->Client();
  // The request carries both headers: the device's key shows who is linking, and the proof is what
  // later look-ups by g-ana must repeat.
  auto linked = c->Post(("/users/" + std::to_string(ana.id) + "/links").c_str(),
                        httplib::Headers{{"X-Player-Key", device}, {"X-Games-Service-Proof", "proof-of-ana"}},
                        json{{"gid", "g-ana"}}.dump(), "application/json");
  ASSERT_EQ(linked->status, 201) << linked->body;
  EXPECT_FALSE(json::parse(linked->body).contains("key"));
  // A games-service id is a name anyone may know: without the proof, or with another,
  // its look-up and a repeated creation answer the account and no key, as often as asked.
  for (int i = 0; i < 4; ++i) {
    // An empty string here stands for sending no proof header. The other value differs from the
    // registered proof by one added character.
    for (const std::string& proof : {std::string(), std::string("proof-of-ana!")}) {
      auto r = proof.empty() ? Get("/users/g-ana/googleplay") : withProof("/users/g-ana/googleplay", proof);
      ASSERT_EQ(r->status, 200);
      EXPECT_EQ(json::parse(r->body)["id"], ana.id);
      EXPECT_FALSE(json::parse(r->body).contains("key"));
    }
    auto created = Post("/users", {{"gid", "g-ana"}, {"device_id", ""}, {"nickname", "Thief"}, {"country", "5"},
                                   {"profile", ""}, {"unlocked_tracks", json::array()}});
    EXPECT_FALSE(json::parse(created->body).contains("key")) << created->body;
  }
  EXPECT_TRUE(works(device)) << "nobody's look-up took the device's key";
  // With the proof, the look-up issues the games service its own key; the device keeps its.
  const std::string service = json::parse(withProof("/users/g-ana/googleplay", "proof-of-ana")->body)["key"];
  EXPECT_TRUE(works(service));
  EXPECT_TRUE(works(device));
  // Each holder's next look-up replaces only its own key.
  const std::string device2 = json::parse(Get("/users/dev-Ana/device")->body)["key"];
  EXPECT_FALSE(works(device));
  EXPECT_TRUE(works(device2));
  EXPECT_TRUE(works(service));
  const std::string service2 = json::parse(withProof("/users/g-ana/googleplay", "proof-of-ana")->body)["key"];
  EXPECT_FALSE(works(service));
  EXPECT_TRUE(works(service2));
  EXPECT_TRUE(works(device2));

  // A games-service account created with its proof signs in with it, and only with it.
  auto cy = c->Post("/users", httplib::Headers{{"X-Games-Service-Proof", "proof-of-cy"}},
                    json{{"gid", "g-cy"}, {"device_id", ""}, {"nickname", "Cy"}, {"country", "5"}, {"profile", ""},
                         {"unlocked_tracks", json::array()}}
                        .dump(),
                    "application/json");
  ASSERT_EQ(cy->status, 201) << cy->body;
  EXPECT_TRUE(json::parse(cy->body).contains("key"));
  EXPECT_TRUE(json::parse(withProof("/users/g-cy/googleplay", "proof-of-cy")->body).contains("key"));
  EXPECT_FALSE(json::parse(Get("/users/g-cy/googleplay")->body).contains("key"));

  // Records other players see carry neither the ids that sign in nor the save nor a key.
  Player bo = Create("Bo", 5);
  // Ana's latest device key is used, since the one from her creation was replaced earlier in this
  // test.
  for (const Player& p : {Player{ana.id, device2}, bo}) {
    EXPECT_EQ(Send("POST", "/fuels/inits", {{"user", p.id}}, p.key)->status, 201);
    // Dividing by 100 accepts any status of the 200 range, so the check does not depend on which
    // success code a join gets.
    EXPECT_EQ(Send("GET", "/rooms/find?user_id=" + std::to_string(p.id), nullptr, p.key)->status / 100, 2);
  }
  auto room = json::parse(Send("GET", "/rooms/find?user_id=" + std::to_string(bo.id), nullptr, bo.key)->body);
  auto board = json::parse(Get("/leaderboard/multiplayer?user_id=" + std::to_string(ana.id) + "&offset=0&limit=5&country=")->body);
  // Covers both players as seen in a room and Ana's own entry on the multiplayer board. The id
  // fields are present but empty, while the key must be missing altogether.
  for (const json& record : {room["users"][0], room["users"][1], board["user"]}) {
    EXPECT_EQ(record["gid"], "");
    EXPECT_EQ(record["device_id"], "");
    EXPECT_EQ(record["profile"], "");
    EXPECT_FALSE(record.contains("key"));
  }
}

TEST_P(PlayerKeyTest, TheKeylessSettingLetsOlderGamesInButNeverAWrongKey) {
  // A second server on the same store, differing in the keyless setting. It recognizes keys issued
  // by the first one, because they are kept in the store.
  ServerProcess lenient(db_->url(), {}, true);
  Player ana = Create("Ana", 5), bo = Create("Bo", 5);
  const std::string seen = "/trophies/" + std::to_string(ana.id) + "/seen";
  httplib::Headers wrong{{"X-Player-Key", bo.key}};
  EXPECT_EQ(lenient.Client()->Get(seen.c_str())->status, 201);
  // Leaving the key out is forgiven, but a key that belongs to someone else is refused even here.
  EXPECT_EQ(lenient.Client()->Get(seen.c_str(), wrong)->status, 401);
  EXPECT_EQ(server_->Client()->Get(seen.c_str())->status, 401);
}

INSTANTIATE_TEST_SUITE_P(Stores, PlayerKeyTest,
                         ::testing::Values(TestDatabase::Kind::SQLite, TestDatabase::Kind::PostgreSQL),
                         [](const auto& info) { return std::string(Store::KindName(info.param)); });

// Both fixtures need an instantiation of their own, as a derived fixture does not take over the
// tests of its base. The database's name becomes part of the test name, so a run can be filtered
// by it.
INSTANTIATE_TEST_SUITE_P(Stores, ServerTest,
                         ::testing::Values(TestDatabase::Kind::SQLite, TestDatabase::Kind::PostgreSQL),
                         [](const auto& info) { return std::string(Store::KindName(info.param)); });

}  // namespace
}  // namespace Redirar::Server
