// What a closed room pays reaches the game's one wallet and one tank as the server holds
// them: two players fill a room whose window lasts three seconds, neither drives, and the
// server's pay for a player without a time (150 coins and 2 fuel on this server) shows
// in the game as the server's balance and tank, even on a device that believed in
// other numbers. The lobby controller, the finisher and the rewards are the game's own.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "api/api.h"
#include "api/date_time.h"
#include "api/intro_records.h"
#include "api/player_records.h"
#include "api/test_support.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/test_support.h"
#include "fuel/fuel_state.h"
#include "model/session.h"
#include "multiplayer/multiplayer_behaviour.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/rooms_setup.h"
#include "progress/game_settings.h"
#include "server/testing/server_process.h"
#include "startup/player_state.h"

namespace Redirar {
namespace {

using Server::Testing::ServerProcess;

TEST(RoomRewards, AClosedRoomLeavesTheServersBalanceAndTankInTheGame) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  ServerProcess server(REDIRAR_SERVER_BINARY, "sqlite:" + (dir.path() / "store.db").string(),
                       engine::ContentDirectory().string(),
                       {"--room-size", "2", "--room-countdown", "0", "--room-length", "3", "--room-dnf", "-10/150/2",
                        "--room-fuel-cost", "1"});
  engine::Engine engine;
  GameSettings::GetInstance().SetDataDirectory(dir.path());
  engine.RegisterScene("Empty", [](engine::Scene&) {});
  engine.LoadScene("Empty");
  // Frames at the wall clock's pace: the room's window is the server's, in real seconds.
  auto frame = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    engine.Frame(1.0f / 60);
  };
  auto ask = [&](const std::function<void(Api::Callback)>& send) { return Testing::AskWhileRunning(frame, send); };
  ApiSettings settings;
  settings.server = ServerDefinition{"https://127.0.0.1", static_cast<std::uint32_t>(server.port()), "test"};
  settings.User = "game";
  settings.Password = Server::Testing::TestSecrets::kPassword;
  settings.CaFile = Server::Testing::Secrets().cert.string();
  Api& api = Api::GetInstance();
  api.Configure(settings);
  const Response created = ask([&](auto cb) { api.CreateDeviceUser("dev-room-pay", "Ana", 5, {1}, cb); });
  ASSERT_EQ(created.code, 201) << created.body;
  const auto ana = Json::Read<CreateUserResponseData>(created.body);
  ASSERT_TRUE(ana);
  Kestrix::Saves::Session::GetInstance().SetPlayerKey(ana->key);
  auto intro = [&] {
    const Response r = ask([&](auto cb) { api.UserIntro(ana->id, LocalDateTimeNow(), cb); });
    EXPECT_EQ(r.code, 200) << r.body;
    return Json::Read<UserIntroResponseData>(r.body).value_or(UserIntroResponseData{});
  };
  const UserIntroResponseData before = intro();
  Kestrix::FuelState& tank = Kestrix::FuelState::CreateFromServer(true, 3, 2, before.fuel_amount, 10, 0, 0);
  Kestrix::PlayerState::CreateFromServer("Ana", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, {}, {}, 0);
  GameSettings::GetInstance().Wallet()->SetCoins(before.coins);
  InstallRooms();

  engine::GameObject& lobby = engine.ActiveScene().CreateObject("Lobby");
  auto& controller = lobby.AddComponent<MultiplayerBehaviour>();
  controller.refreshInterval = 0.25f;
  controller.hooks.serverFuel = [&tank](std::uint8_t fuel) { tank.SetAmount(fuel); };
  std::vector<std::string> screens;
  controller.hooks.logScreen = [&screens](const std::string& name) { screens.push_back(name); };
  int buzzes = 0;
  controller.hooks.vibrate = [&buzzes] { ++buzzes; };
  controller.FindRoom();
  const MultiplayerGameState& room = MultiplayerGameState::GetInstance();
  ASSERT_TRUE(Testing::RunFramesUntil(frame, [&] { return room.GetRoomId() != 0; }));
  EXPECT_EQ(screens, std::vector<std::string>{"Lobby"});

  // A second player fills the room from another device.
  auto client = server.Client();
  auto ben = client->Post("/users/devices",
                          nlohmann::json{{"gid", ""}, {"device_id", "dev-room-pay-2"}, {"nickname", "Ben"},
                                         {"country", "5"}, {"profile", ""}, {"unlocked_tracks", {1}}}
                              .dump(),
                          "application/json");
  ASSERT_TRUE(ben && ben->status == 201);
  const auto benRecord = nlohmann::json::parse(ben->body);
  auto joined = client->Get("/rooms/find?user_id=" + std::to_string(benRecord["id"].get<int>()),
                            {{"X-Player-Key", benRecord["key"].get<std::string>()}});
  ASSERT_TRUE(joined && joined->status == 201) << (joined ? joined->body : "no reply");

  // Once the room is full, this device comes to believe in other numbers than the server's.
  ASSERT_TRUE(Testing::RunFramesUntil(frame, [&] { return room.IsFull(); }));
  EXPECT_EQ(tank.GetAmount(), before.fuel_amount - 1) << "the room's fee, as its record says";
  EXPECT_EQ(buzzes, 1) << "the device buzzes once as the room fills";
  GameSettings::GetInstance().Wallet()->SetCoins(before.coins + 500);
  tank.SetAmount(0);
  ASSERT_TRUE(Testing::RunFramesUntil(frame, [&] { return room.HasResults(); }, 40));
  const UserIntroResponseData after = intro();
  EXPECT_EQ(after.coins, before.coins + 150) << "the server paid the room's coins";
  EXPECT_EQ(GameSettings::GetInstance().Wallet()->GetCoins(), after.coins) << "the server's balance, not adding to a belief";
  EXPECT_EQ(tank.GetAmount(), after.fuel_amount) << "the server's tank: the fee taken, the room's fuel given";
  EXPECT_EQ(after.fuel_amount, before.fuel_amount - 1 + 2);
  GameSettings::GetInstance().ForgetProfile();
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), after.coins) << "and stored";
  Kestrix::Saves::Session::GetInstance().SetPlayerKey("");
  engine::SetDataDirectory({});
}

// A search that reaches no server is a failure like any other: reported with its code,
// and the player told the server is down.
TEST(RoomSearch, ASearchThatReachesNoServerIsReportedWithItsCode) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  engine::Engine engine;
  engine.RegisterScene("Empty", [](engine::Scene&) {});
  engine.LoadScene("Empty");
  ApiSettings settings;
  settings.server = ServerDefinition{"https://127.0.0.1", static_cast<std::uint32_t>(Server::Testing::FreePort()), "test"};
  settings.User = "game";
  settings.Password = Server::Testing::TestSecrets::kPassword;
  settings.CaFile = Server::Testing::Secrets().cert.string();
  Api::GetInstance().Configure(settings);
  auto& controller = engine.ActiveScene().CreateObject("Lobby").AddComponent<MultiplayerBehaviour>();
  std::vector<std::string> exceptions, errors;
  controller.hooks.logException = [&](const std::string& text) { exceptions.push_back(text); };
  controller.hooks.showError = [&](const std::string& text) { errors.push_back(text); };
  controller.FindRoom();
  ASSERT_TRUE(Testing::RunFramesUntil([&] { engine.Frame(1.0f / 60); }, [&] { return !errors.empty(); }));
  EXPECT_EQ(exceptions, std::vector<std::string>{"Failed to find a multiplayer room 599"});
  engine::SetDataDirectory({});
}

}  // namespace
}  // namespace Redirar
