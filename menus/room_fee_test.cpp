// The room's fee is the server's: a server set to charge 3 fuel for a room has the
// multiplayer screen say 3, and finding a room there takes 3 from the player's tank,
// the game's one tank showing what the server holds from the first room record on, and
// again once leaving the room has given the fee back.
#include <gtest/gtest.h>

#include "api/api.h"
#include "api/date_time.h"
#include "api/intro_records.h"
#include "api/player_records.h"
#include "api/test_support.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/state_machine.h"
#include "engine/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "fuel/fuel_startup.h"
#include "fuel/fuel_state.h"
#include "menus/main_menu_scene.h"
#include "multiplayer/multiplayer_game_state.h"
#include "progress/game_settings.h"
#include "model/session.h"
#include "server/testing/server_process.h"
#include "startup/player_state.h"

namespace Redirar {
namespace {

using Server::Testing::ServerProcess;

// Runs a server process on a temporary SQLite store beside a client engine, and takes both through
// one sequence: create an account, read its intro, build the fuel and player state from that, open
// the main menu and press its buttons. After the room is found and after it is left, the fuel is
// read twice, from a fresh intro and from the client's FuelState, so a change that reaches just
// one of them fails the test. Api, Session, GameSettings and MultiplayerGameState are process-wide
// singletons, so each step builds on what the earlier ones left there.
TEST(RoomFee, TheMultiplayerScreenShowsTheServersFeeAndFindingARoomChargesIt) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  ServerProcess server(REDIRAR_SERVER_BINARY, "sqlite:" + (dir.path() / "store.db").string(),
                       engine::ContentDirectory().string(), {"--room-fuel-cost", "3"});
  engine::Engine engine;
  GameSettings::GetInstance().SetDataDirectory(dir.path());
  engine.RegisterScene("Empty", [](engine::Scene&) {});
  engine.LoadScene("Empty");
  // The engine moves only when it is told to, at a fixed 1/60 s, so frames(3) is 0.05 s of game
  // time however slow the machine is.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  };
  // Turns a request with a callback into a plain call: frames keep running while the answer is
  // out, then the response is returned.
  auto ask = [&](const std::function<void(Api::Callback)>& send) {
    return Testing::AskWhileRunning([&] { frames(1); }, send);
  };
  ApiSettings settings;
  settings.server = ServerDefinition{"https://127.0.0.1", static_cast<std::uint32_t>(server.port()), "test"};
  settings.User = "game";
  settings.Password = Server::Testing::TestSecrets::kPassword;
  settings.CaFile = Server::Testing::Secrets().cert.string();
  Api& api = Api::GetInstance();
  api.Configure(settings);
  const Response created = ask([&](auto cb) { api.CreateDeviceUser("dev-room-fee", "Fee", 5, {1}, cb); });
  ASSERT_EQ(created.code, 201) << created.body;
  const auto account = Json::Read<CreateUserResponseData>(created.body);
  // Has to stop the test on failure, since account is dereferenced from here on.
  ASSERT_TRUE(account);
  Kestrix::Saves::Session::GetInstance().SetPlayerKey(account->key);
  // Asks the server again on each call, so the result is what it holds at that moment. A body that
  // cannot be read gives a default record instead of an empty optional being read.
  auto intro = [&] {
    const Response r = ask([&](auto cb) { api.UserIntro(account->id, LocalDateTimeNow(), cb); });
    EXPECT_EQ(r.code, 200) << r.body;
    return Json::Read<UserIntroResponseData>(r.body).value_or(UserIntroResponseData{});
  };
  const UserIntroResponseData before = intro();
  // Proves that the fee given on the command line reached the client before a screen is built from
  // it.
  ASSERT_EQ(before.room_fuel_cost, 3);
  Kestrix::FuelStartup().CreateFromIntro(before, 0);
  Kestrix::PlayerState::CreateFromServer("Fee", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, {}, {}, 0);
  // A silver time on the first track: the two trophies that open multiplayer.
  Statistic best("track-01");
  best.RoundTime = 50.0f;
  GameSettings::GetInstance().save(best);

  RegisterMainMenuScene(engine, {});
  engine.LoadScene(kMainMenuScene);
  frames(3);
  auto find = [&](const std::string& path) { return engine.ActiveScene().Find("MainMenuCanvas/" + path); };
  ASSERT_TRUE(find("Footer/MultiplayerButtons/Multiplayer")->GetComponent<engine::Button>()->Press());
  frames(3);
  ASSERT_EQ(engine.ActiveScene().Find("MainMenuCanvas")->GetComponent<engine::StateMachine>()->CurrentStateName(),
            "Multiplayer");
  const std::string screen = "Content/Multiplayer/HowItWorks/";
  EXPECT_EQ(find(screen + "FindRoom/Text")->GetComponent<engine::Text>()->text, "Find a room  ·  3 fuel");
  EXPECT_NE(find(screen + "Steps")->GetComponent<engine::Text>()->text.find("it takes 3 fuel"), std::string::npos);

  ASSERT_TRUE(find(screen + "FindRoom")->GetComponent<engine::Button>()->Press());
  const MultiplayerGameState& room = MultiplayerGameState::GetInstance();
  // The room id is 0 outside a room, so a non-zero one means that the search has been answered and
  // the amounts can be compared.
  ASSERT_TRUE(Testing::RunFramesUntil([&] { frames(1); }, [&] { return room.GetRoomId() != 0; }));
  // Measured against the first intro, not a fixed number: a tank that began with 10 has to read 7
  // here and on the client.
  EXPECT_EQ(intro().fuel_amount, before.fuel_amount - 3) << "the room took the fee it showed";
  EXPECT_EQ(Kestrix::FuelState::GetInstance()->GetAmount(), before.fuel_amount - 3)
      << "the tank shows the fee taken before the room fills";

  ASSERT_TRUE(find("Content/MultiplayerLobby/Leave")->GetComponent<engine::Button>()->Press());
  ASSERT_TRUE(Testing::RunFramesUntil([&] { frames(1); }, [&] { return room.GetRoomId() == 0; }));
  EXPECT_EQ(intro().fuel_amount, before.fuel_amount) << "leaving gave the fee back";
  EXPECT_EQ(Kestrix::FuelState::GetInstance()->GetAmount(), before.fuel_amount);
  // The session and the data directory outlive this test, so both are cleared for whatever runs
  // next in the process.
  Kestrix::Saves::Session::GetInstance().SetPlayerKey("");
  engine::SetDataDirectory({});
}

}  // namespace
}  // namespace Redirar
