// A room's lap whose time reaches the server after the room's window has closed, in the
// game's own room race against the real server: the autopilot drives the room's track,
// the end of the race sends the time, the server refuses it, and the player is told why
// in a popup over the race's end (the room keeps no time for the player).
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "api/api.h"
#include "api/date_time.h"
#include "api/player_records.h"
#include "api/test_support.h"
#include "app/game_scenes.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/test_support.h"
#include "engine/ui/graphic.h"
#include "widgets/popups.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/room_texts.h"
#include "multiplayer/seconds_countdown_behaviour.h"
#include "progress/game_settings.h"
#include "model/session.h"
#include "server/testing/server_process.h"
#include "tests/room_players.h"

namespace app {
namespace {

using Redirar::Server::Testing::ServerProcess;
using Json = nlohmann::json;

TEST(RoomTime, ALapTheServerGetsAfterTheWindowClosedIsRefusedAndThePlayerIsToldWhy) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  // A window of one second, over long before any lap is.
  ServerProcess server(REDIRAR_SERVER_BINARY, "sqlite:" + (dir.path() / "store.db").string(),
                       room_players::ShortTrackCatalogue(dir.path()).string(),
                       {"--room-size", "2", "--room-countdown", "0", "--room-length", "1"});
  engine::Engine engine;
  GameSettings::GetInstance().SetDataDirectory(dir.path());
  auto frame = [&] { engine.Frame(0.02f); };
  Redirar::ApiSettings settings;
  settings.server = {"https://127.0.0.1", static_cast<std::uint32_t>(server.port()), "test"};
  settings.User = "game";
  settings.Password = Redirar::Server::Testing::TestSecrets::kPassword;
  settings.CaFile = Redirar::Server::Testing::Secrets().cert.string();
  Redirar::Api& api = Redirar::Api::GetInstance();
  api.Configure(settings);

  // The player, and a second driver who fills the room at once.
  const Redirar::Response created = Redirar::Testing::AskWhileRunning(
      frame, [&](auto cb) { api.CreateDeviceUser(engine::DeviceId(), "Late", 5, {1}, cb); });
  const auto me = Redirar::Json::Read<Redirar::CreateUserResponseData>(created.body);
  ASSERT_TRUE(me) << created.body;
  Kestrix::Saves::Session::GetInstance().SetPlayerKey(me->key);
  Redirar::Testing::AskWhileRunning(frame, [&](auto cb) { api.UserIntro(me->id, Redirar::LocalDateTimeNow(), cb); });
  const Redirar::Response found = Redirar::Testing::AskWhileRunning(frame, [&](auto cb) { api.FindRoom(cb); });
  ASSERT_EQ(found.code, 201) << found.body;
  const Json room = Json::parse(found.body);
  auto client = server.Client();
  const auto other = client->Post("/users/devices",
                                  Json{{"gid", ""}, {"device_id", "other"}, {"nickname", "Other"}, {"country", "1"},
                                       {"profile", ""}, {"unlocked_tracks", {1}}}.dump(),
                                  "application/json");
  ASSERT_TRUE(other && other->status == 201);
  const Json second = Json::parse(other->body);
  const httplib::Headers key{{"X-Player-Key", second["key"].get<std::string>()}};
  ASSERT_EQ(client->Get("/rooms/find?user_id=" + std::to_string(second["id"].get<int>()), key)->status, 201);
  // The server's window has closed before the lap is driven.
  const std::string path = "/rooms/" + std::to_string(room["id"].get<int>());
  for (int i = 0; i < 100; ++i) {
    const Json now = Json::parse(client->Get(path)->body);
    if (now["race_end_time"].get<std::int64_t>() != 0 && now["now"] >= now["race_end_time"]) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  // The game's clock still has the window open, as when a lap ends in its last moment
  // and its time arrives after it.
  MultiplayerGameState& state = MultiplayerGameState::GetInstance();
  state.SetRoom(room["id"].get<std::uint32_t>(), 2, 300);
  std::vector<LobbyPlayer> players(2);
  players[0].id = static_cast<std::uint32_t>(me->id);
  players[0].nickname = "Late";
  players[1].id = second["id"].get<std::uint32_t>();
  players[1].nickname = "Other";
  state.SetPlayers(players);
  TrackData track;
  track.id = 1;
  track.scene = "track-01";
  state.SetTrack(track);
  Redirar::RoomResponseData open;
  open.now = 1000;
  open.race_start_time = 990;
  open.race_end_time = 1290;
  state.SetTimes(state.Timer().GetSeconds(), open);
  ASSERT_TRUE(state.IsStarted());

  GameScenesOptions game;
  game.autopilot = true;
  game.skill = 0.9f;
  RegisterGameScenes(engine, game);
  state.SetTrackLoaded(true);
  engine.LoadScene("track-01");
  Redirar::ErrorPopupBehaviour* told = nullptr;
  ASSERT_TRUE(Redirar::Testing::RunFramesUntil(
      frame,
      [&] {
        for (auto* popup : engine.ActiveScene().FindComponents<Redirar::ErrorPopupBehaviour>(true))
          if (popup->gameObject().Name() == "InfoPopup" && popup->IsOpened()) told = popup;
        return told != nullptr;
      },
      300))
      << "no popup told the player about the refused time";
  EXPECT_EQ(told->message->text, RoomTexts::kWindowClosed) << client->Get(path)->body;
  EXPECT_EQ(client->Get(path + "/racetimes")->body, "[]") << "the room kept no time";
  Kestrix::Saves::Session::GetInstance().SetPlayerKey("");
  engine::SetDataDirectory({});
}

}  // namespace
}  // namespace app
