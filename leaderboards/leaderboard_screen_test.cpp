// The leaderboard screen of the main menu against the real redirar-server on a loopback
// port: a track board paged through as a player scrolls it, its national tab, the
// multiplayer points tabs, an empty board, and a server that goes away and comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "api/test_support.h"
#include "api/api.h"
#include "api/date_time.h"
#include "api/player_records.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/state_machine.h"
#include "engine/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_view.h"
#include "customizations/part_preview.h"
#include "ghosts/car_data_collector.h"
#include "ghosts/ghost_decoder.h"
#include "ghosts/lap_analysis_page.h"
#include "ghosts/rival_laps.h"
#include "ghosts/shadow_cars_manager.h"
#include "leaderboards/leaderboard_screen.h"
#include "menus/lap_choice_popup.h"
#include "race/race_time_controller.h"
#include "replay/replay_viewer.h"
#include "server/testing/lap_ghost.h"
#include "widgets/popups.h"
#include "menus/main_menu_scene.h"
#include "menus/menu_state_machine.h"
#include "progress/game_settings.h"
#include "model/session.h"
#include "server/testing/server_process.h"
#include "startup/player_state.h"

namespace Redirar {
namespace {

using Server::Testing::ServerProcess;

constexpr int kPlayers = 45;
constexpr int kMe = 30;  // the 31st fastest; country 2 like every third driver

std::string Nickname(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "Driver%02d", i);
  return name;
}
std::uint32_t CountryOf(int i) { return i % 3 == 0 ? 2 : 1; }
std::int64_t TimeOf(int i) { return 80000 + 500 * i; }  // over track 1's upload limit: no ghost needed

class LeaderboardScreenOnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetDataDirectory(dir_.path());
    GameSettings::GetInstance().SetDataDirectory(dir_.path());
    const std::string store =
        "sqlite:" + (Server::Testing::Secrets().dir / ("boards-" + std::to_string(Server::Testing::FreePort()) + ".db")).string();
    server_ = std::make_unique<ServerProcess>(REDIRAR_SERVER_BINARY, store, engine::ContentDirectory().string());
    ApiSettings settings;
    settings.server = ServerDefinition{"https://127.0.0.1", static_cast<std::uint32_t>(server_->port()), "test"};
    settings.User = "game";
    settings.Password = Server::Testing::TestSecrets::kPassword;
    settings.CaFile = Server::Testing::Secrets().cert.string();
    engine.RegisterScene("Empty", [](engine::Scene&) {});
    engine.LoadScene("Empty");
    Api::GetInstance().Configure(settings);
    // Everyone else first; the player signs in last, as their start-up would.
    for (int i = 0; i < kPlayers; ++i)
      if (i != kMe) SignInAndRace(i);
    SignInAndRace(kMe);
    GameSettings::GetInstance().NationId = CountryOf(kMe);
    Kestrix::PlayerState::CreateFromServer(Nickname(kMe), {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, {}, {}, 0);
    GameSettings::GetInstance().Profile().unlockedTracks = {1};
    GameSettings::GetInstance().SaveProfile();
    RegisterMainMenuScene(engine, {});
    engine.LoadScene(kMainMenuScene);
    Frames(2);
    machine = engine.ActiveScene().Find("MainMenuCanvas")->GetComponent<engine::StateMachine>();
    board = engine.ActiveScene().FindComponent<LeaderboardBehaviour>(true);
    ASSERT_NE(board, nullptr);
  }
  void TearDown() override {
    Kestrix::Saves::Session::GetInstance().SetPlayerKey("");
    engine::SetDataDirectory({});
  }

  void SignInAndRace(int i) {
    const Response created = Ask([i](auto cb) {
      Api::GetInstance().CreateDeviceUser("dev-" + Nickname(i), Nickname(i), CountryOf(i), {1}, cb);
    });
    ASSERT_EQ(created.code, 201) << created.body;
    const auto account = Json::Read<CreateUserResponseData>(created.body).value();
    Kestrix::Saves::Session::GetInstance().SetPlayerKey(account.key);
    ASSERT_EQ(Ask([&](auto cb) { Api::GetInstance().UserIntro(account.id, LocalDateTimeNow(), cb); }).code, 200);
    ASSERT_EQ(Ask([i](auto cb) { Api::GetInstance().FinishedRace(1, TimeOf(i), {}, {}, "", cb); }).code, 201);
    if (i == kMe) myKey_ = account.key;
  }
  // The reply lives on its own: one that comes after the wait gave up lands nowhere.
  Response Ask(const std::function<void(Api::Callback)>& send) {
    auto reply = std::make_shared<std::optional<Response>>();
    send([reply](const Response& r) { *reply = r; });
    EXPECT_TRUE(RunUntil([&] { return reply->has_value(); })) << "no reply";
    return reply->value_or(Response{});
  }
  // Generous: a loaded machine runs the server's sanitized build slowly.
  bool RunUntil(const std::function<bool()>& done, double seconds = 90) {
    return Redirar::Testing::RunFramesUntil([this] { Frames(1); }, done, seconds);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 30);
  }
  // Until the page on its way has been shown.
  void Loaded() { ASSERT_TRUE(RunUntil([&] { return !board->Loading(); })) << "the page never arrived"; }
  engine::Button& Named(const std::string& name) {
    for (auto* b : engine.ActiveScene().FindComponents<engine::Button>())
      if (b->gameObject().Name() == name && b->IsInteractable()) return *b;
    ADD_FAILURE() << "no button " << name;
    static engine::Button none;
    return none;
  }
  std::string Text(engine::GameObject& row, const char* part) {
    return row.FindChild(part)->GetComponent<engine::Text>()->text;
  }
  // "placement nickname value" of the row at this 0-based position in the list.
  std::string Row(std::size_t i) {
    engine::GameObject& row = *board->rows->Children().at(i);
    return Text(row, "Placement") + " " + Text(row, "Nickname") + " " + Text(row, "Value");
  }
  std::string Pinned() {
    engine::GameObject& row = board->player->gameObject();
    return Text(row, "Placement") + " " + Text(row, "Nickname") + " " + Text(row, "Value");
  }
  engine::Color Background(std::size_t i) {
    return board->rows->Children().at(i)->GetComponent<engine::Image>()->GetColor();
  }
  std::string Caption(const std::string& tab) { return Text(Named(tab).gameObject(), "Text"); }
  // Shown as the board on screen: its border and bold caption, whatever the pointer does.
  bool Chosen(const std::string& tab) {
    engine::Button& b = Named(tab);
    const auto* image = dynamic_cast<const engine::Image*>(b.targetGraphic);
    return image && image->outlineWidth > 0 && b.gameObject().FindChild("Text")->GetComponent<engine::Text>()->bold;
  }
  Statistic Stored() { return GameSettings::GetInstance().getTrackStatistic("track-01"); }
  // The scroll button, pressed until the list stops growing (or grows to `rows`).
  void ScrollTo(std::size_t rows) {
    for (int i = 0; i < 40 && board->RowsShown() < rows; ++i) {
      Named("ScrollDown").Press();
      Frames(1);
      Loaded();
    }
  }

  // The detail of track 1, through the race menu and its first level.
  void OpenTrackOne() {
    machine->SetTrigger("Race");
    Frames(2);
    machine->SetInteger("DifficultyID", 1);
    Frames(2);
    machine->SetInteger("TrackID", 1);
    Frames(2);
  }
  // How many ghost downloads the server has answered.
  int GhostRequests() const {
    const std::string log = server_->Log(), route = R"("route":"GET /ghosts/{}/tracks/{}")";
    int n = 0;
    for (auto at = log.find(route); at != std::string::npos; at = log.find(route, at + 1)) ++n;
    return n;
  }

  engine::test_support::TempDir dir_;
  std::string myKey_;
  std::unique_ptr<ServerProcess> server_;
  engine::Engine engine;
  engine::StateMachine* machine = nullptr;
  LeaderboardBehaviour* board = nullptr;
};

TEST_F(LeaderboardScreenOnServer, PagesTwentyRowsAtATimeWithThePlayersRowPinned) {
  // From the track's detail, as a player gets there.
  OpenTrackOne();
  ASSERT_EQ(machine->CurrentStateName(), "Track");
  Named("Leaderboard").Press();
  Frames(2);
  ASSERT_EQ(machine->CurrentStateName(), "TrackLeaderboards");
  EXPECT_TRUE(board->Loading());
  EXPECT_TRUE(board->loadingAnimation->ActiveSelf());
  EXPECT_EQ(Pinned(), "---.  --:--.---") << "the empty row stands until the page is in";
  Loaded();
  EXPECT_FALSE(board->loadingAnimation->ActiveSelf());
  EXPECT_EQ(board->title->text, "Harbour Oval") << "the catalogue's name";

  ASSERT_EQ(board->RowsShown(), 20u);
  EXPECT_EQ(Row(0), "1. Driver00 01:20.000");
  EXPECT_EQ(Row(19), "20. Driver19 01:29.500");
  EXPECT_EQ(Pinned(), "31. Driver30 01:35.000");
  // The board brought the stored record of the track up to date.
  EXPECT_EQ(Stored().WorldRank, 31u);
  EXPECT_FLOAT_EQ(Stored().WorldRecord, 80.0f);
  EXPECT_FLOAT_EQ(Stored().RoundTime, 95.0f);

  ScrollTo(40);
  ASSERT_EQ(board->RowsShown(), 40u);
  EXPECT_EQ(Row(20), "21. Driver20 01:30.000");
  EXPECT_EQ(Pinned(), "31. Driver30 01:35.000") << "pinned while the list scrolls";
  EXPECT_EQ(Background(20), Background(0)) << "rows 1 and 21 are both odd rows";
  EXPECT_NE(Background(21), Background(20));
  ScrollTo(45);
  ASSERT_EQ(board->RowsShown(), 45u);
  EXPECT_EQ(Row(44), "45. Driver44 01:42.000");
  EXPECT_TRUE(board->allLoaded) << "a short page is the last";
  Named("ScrollDown").Press();
  Frames(2);
  EXPECT_FALSE(board->Loading()) << "nothing is asked past the last page";

  // The national tab: the player's nation only, the national placement pinned.
  Named("National").Press();
  Frames(2);
  ASSERT_EQ(machine->CurrentStateName(), "LocalTrackLeaderboards");
  Loaded();
  ASSERT_EQ(board->RowsShown(), 15u);
  EXPECT_EQ(Row(0), "1. Driver00 01:20.000");
  EXPECT_EQ(Row(1), "2. Driver03 01:21.500");
  EXPECT_EQ(Pinned(), "11. Driver30 01:35.000");
  EXPECT_EQ(Stored().NationalRank, 11u);
  EXPECT_FLOAT_EQ(Stored().NationalRecord, 80.0f);
  EXPECT_EQ(Stored().WorldRank, 31u) << "the world rank stays as the world board left it";

  // A track's tabs say they rank times; the one shown is marked apart from a hovered one.
  EXPECT_EQ(Caption("World"), "World times");
  EXPECT_EQ(Caption("National"), "National times");
  Named("World").PointerEnter();
  Frames(1);
  EXPECT_TRUE(Chosen("National"));
  EXPECT_FALSE(Chosen("World")) << "hovered, not chosen";
  Named("World").PointerExit();
  EXPECT_EQ(engine.ActiveScene().Find("MainMenuCanvas/Content/Leaderboards/Multiplayer"), nullptr)
      << "the points board is the menu's own, not a third tab";

  // Back goes to the track the boards were opened from.
  Named("Back").Press();
  Frames(2);
  EXPECT_EQ(machine->CurrentStateName(), "Track");
}

TEST_F(LeaderboardScreenOnServer, ThePointsTabsRankPointsAndAnEmptyBoardSaysHowToWinThem) {
  machine->SetTrigger("Leaderboards");
  Frames(2);
  ASSERT_EQ(machine->CurrentStateName(), "Leaderboards");
  Loaded();
  EXPECT_EQ(board->title->text, "Multiplayer points");
  EXPECT_EQ(board->valueTitle->text, "Points");
  EXPECT_EQ(Caption("World"), "World points");
  EXPECT_EQ(Caption("National"), "National points");
  EXPECT_TRUE(Chosen("World"));
  EXPECT_FALSE(Chosen("National"));
  // Nobody has raced a room yet: every account is on the board with no points.
  ASSERT_EQ(board->RowsShown(), 20u);
  EXPECT_EQ(Row(0).substr(0, 3), "1. ");
  EXPECT_EQ(Row(0).substr(Row(0).size() - 2), " 0") << Row(0);
  EXPECT_FALSE(board->message->gameObject().ActiveSelf()) << "no line across a full page of rows";

  Named("National").Press();
  Frames(2);
  ASSERT_EQ(machine->CurrentStateName(), "LocalLeaderboards");
  Loaded();
  EXPECT_TRUE(Chosen("National"));
  EXPECT_FALSE(Chosen("World"));
  EXPECT_EQ(board->RowsShown(), 15u) << "the player's nation only";

  // A nation nobody races for: the empty board says where points come from and where
  // the times are.
  GameSettings::GetInstance().NationId = 7;
  Named("World").Press();
  Frames(2);
  Loaded();
  Named("National").Press();
  Frames(2);
  Loaded();
  ASSERT_EQ(board->RowsShown(), 0u);
  ASSERT_TRUE(board->message->gameObject().ActiveSelf());
  EXPECT_NE(board->message->text.find("multiplayer rooms"), std::string::npos) << board->message->text;
  EXPECT_NE(board->message->text.find("open the track and choose Leaderboard, or pause a race"), std::string::npos);
}

TEST_F(LeaderboardScreenOnServer, AnEmptyBoardAndAServerThatIsAwayAreToldApart) {
  machine->SetTrigger("Leaderboards");
  Frames(2);
  ASSERT_EQ(machine->CurrentStateName(), "Leaderboards");
  Loaded();
  // A track nobody has raced.
  board->Reload(board->leaderboardList->getTrackProvider(2));
  Loaded();
  EXPECT_EQ(board->RowsShown(), 0u);
  EXPECT_TRUE(board->message->gameObject().ActiveSelf());
  EXPECT_EQ(board->message->text, board->emptyText);
  EXPECT_FALSE(board->retry->ActiveSelf());

  server_->Kill();
  Named("National").Press();
  Frames(2);
  Loaded();
  EXPECT_EQ(board->RowsShown(), 0u);
  EXPECT_EQ(board->message->text, board->failedText);
  EXPECT_TRUE(board->retry->ActiveSelf());
  EXPECT_EQ(Pinned(), "---.  0") << "no player row without a reply";

  server_->Restart();
  ASSERT_TRUE(RunUntil([&] {
    if (!board->Loading() && board->retry->ActiveSelf()) Named("Retry").Press();
    return !board->Loading() && !board->retry->ActiveSelf();
  }, 30));
  EXPECT_FALSE(board->message->gameObject().ActiveSelf() && board->message->text == board->failedText);
}

// Rival, faster than everyone, raced with a ghost and paints their car black on decal 9;
// then the player is signed in again.
void AddRival(const std::function<Response(const std::function<void(Api::Callback)>&)>& ask, const std::string& myKey) {
  Api& api = Api::GetInstance();
  const Response created = ask([&](auto cb) { api.CreateDeviceUser("dev-rival", "Rival", 1, {1}, cb); });
  ASSERT_EQ(created.code, 201) << created.body;
  const auto account = Json::Read<CreateUserResponseData>(created.body).value();
  Kestrix::Saves::Session::GetInstance().SetPlayerKey(account.key);
  const Response intro = ask([&](auto cb) { api.UserIntro(account.id, LocalDateTimeNow(), cb); });
  ASSERT_EQ(intro.code, 200);
  const auto skins = Json::Read<UserIntroResponseData>(intro.body).value().skins;
  const auto lap = Server::Testing::MakeLap(1, 60000);
  ASSERT_EQ(ask([&](auto cb) { Api::GetInstance().FinishedRace(1, 60000, lap.splits, {}, lap.ghost, cb); }).code, 201);
  ASSERT_EQ(ask([&](auto cb) { api.Skins({9, {13, 14, 14}, 1}, skins.wheels, skins.helmet, cb); }).code, 200);
  Kestrix::Saves::Session::GetInstance().SetPlayerKey(myKey);
}

TEST_F(LeaderboardScreenOnServer, ARowsLapIsDownloadedOnceRacedInItsOwnersLookAndComparedWithMyBest) {
  AddRival([this](const auto& send) { return Ask(send); }, myKey_);
  OpenTrackOne();
  Named("Leaderboard").Press();
  Frames(2);
  Loaded();
  ASSERT_EQ(Row(0), "1. Rival 01:00.000");
  auto* popup = engine.ActiveScene().FindComponent<LapChoicePopup>(true);
  ASSERT_NE(popup, nullptr);
  auto pressRow = [&](std::size_t i) {
    board->rows->Children().at(i)->GetComponent<engine::Button>()->Press();
    Frames(1);
    ASSERT_TRUE(popup->IsOpened());
  };
  const int before = GhostRequests();

  pressRow(0);
  EXPECT_EQ(popup->title->text, "1. Rival   01:00.000");
  // The player has no lap of their own with a ghost yet.
  Named("Compare").Press();
  Frames(1);
  EXPECT_EQ(popup->status->text, "You have no lap of your own on this track yet.");
  EXPECT_TRUE(popup->IsOpened());

  Named("RaceAgainst").Press();
  ASSERT_TRUE(RunUntil([&] { return !popup->IsOpened(); })) << popup->status->text;
  auto* info = engine.ActiveScene().Find("InfoPopup")->GetComponent<ErrorPopupBehaviour>();
  EXPECT_EQ(info->message->text, "Rival's lap races with you on this track from your next race.");
  const RivalLap* rival = RivalLaps::GetInstance().For("track-01");
  ASSERT_NE(rival, nullptr);
  EXPECT_EQ(rival->nickname, "Rival");
  EXPECT_EQ(rival->rank, 1u);
  EXPECT_EQ(rival->skins.car_body.decal, 9u);
  EXPECT_EQ(rival->skins.car_body.colors, (std::vector<std::uint32_t>{13, 14, 14}));
  EXPECT_EQ(RivalLaps::GetInstance().Ghost("track-01")->GetRaceTime().ToMilliseconds(), 60000);
  EXPECT_EQ(GhostRequests(), before + 1);
  // The same row again: the stored lap is the one, nothing is downloaded.
  info->Close();
  pressRow(0);
  Named("RaceAgainst").Press();
  Frames(1);
  EXPECT_FALSE(popup->IsOpened());
  EXPECT_EQ(GhostRequests(), before + 1);
  info->Close();
  // A restart keeps the rival: whose lap it is was kept beside its ghost.
  engine.Destroy(RivalLaps::GetInstance().gameObject());
  Frames(1);
  ASSERT_NE(RivalLaps::GetInstance().For("track-01"), nullptr);
  EXPECT_EQ(RivalLaps::GetInstance().For("track-01")->skins.car_body.decal, 9u);
  pressRow(0);
  Named("RaceAgainst").Press();
  Frames(1);
  EXPECT_FALSE(popup->IsOpened());
  EXPECT_EQ(GhostRequests(), before + 1) << "still the one download";
  info->Close();

  // The next race on the track: the rival's shadow, named and painted as theirs.
  {
    GameSettings& settings = GameSettings::GetInstance();
    settings.SetRound(Round("track-01"));
    settings.Gameplay(GameplayOptions(CameraPosition::firstPerson, 0));
    engine::Scene& scene = engine.ActiveScene();
    engine::GameObject& timing = scene.CreateObject("RaceTimeManager");
    auto& clock = timing.AddComponent<RaceTimeController>(settings);
    engine::GameObject& car = scene.CreateObject("Redirar");
    auto& collector = timing.AddComponent<CarDataCollector>(clock, &car, "track-01", [](const CarDataCollection&) {});
    ShadowModels models;
    models.wearLook = Kestrix::Customizations::WearLook;
    auto& shadows = scene.CreateObject("Shadows").AddComponent<ShadowCarsManager>(
        &collector, scene.FindComponent<TracksListBehaviour>(true), &settings, std::move(models));
    Frames(1);
    ASSERT_EQ(shadows.ShadowCars().size(), 1u);
    auto* shadow = dynamic_cast<RivalShadowCar*>(shadows.ShadowCars().front());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->label, "Rival  #1");
    const auto* body = Kestrix::Customizations::FindPart(shadow->gameObject(), Kestrix::Customizations::Parts::CarBody);
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->material.color.r, 0.06f, 1e-4f) << "black, the body colour the rival saved";
    EXPECT_TRUE(body->material.decalTex) << "decal 9's texture";
    engine.Destroy(shadows.gameObject());
    engine.Destroy(timing);
    engine.Destroy(car);
  }

  // With a best of the player's own, the lap analysis page: the player's best against the rival's lap.
  CarDataCollection mine = GhostDecoderBehaviour().Decode(Server::Testing::LapGhost(1, 70000));
  mine.SetCollectionId("track-01", "playerBest");
  GameSettings::GetInstance().save(mine);
  pressRow(0);
  Named("Compare").Press();
  ASSERT_TRUE(RunUntil([&] { return !popup->IsOpened(); })) << popup->status->text;
  auto* page = engine.ActiveScene().FindComponent<LapAnalysisPage>(true);
  ASSERT_NE(page, nullptr);
  const std::string summary = page->gameObject().FindChild("Content")->FindChild("Summary")->GetComponent<engine::Text>()->text;
  EXPECT_NE(summary.find("Your best 01:10.000"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Rival 01:00.000"), std::string::npos) << summary;
  EXPECT_NE(summary.find("+10.000 s"), std::string::npos) << summary;
  EXPECT_EQ(GhostRequests(), before + 1) << "the stored lap is compared, not downloaded again";
  page->Continue();
  Frames(2);
  EXPECT_EQ(engine.ActiveScene().FindComponent<LapAnalysisPage>(true), nullptr);

  // Watching: the replay viewer with the rival's lap and the player's best; Back returns to the menu.
  pressRow(0);
  Named("Watch").Press();
  ASSERT_TRUE(RunUntil([&] { return engine.ActiveScene().FindComponent<Replay::ReplayViewer>() != nullptr; }));
  const auto* viewer = engine.ActiveScene().FindComponent<Replay::ReplayViewer>();
  ASSERT_EQ(viewer->Laps().size(), 2u);
  EXPECT_EQ(viewer->Laps()[0].label, "Rival");
  EXPECT_EQ(viewer->Laps()[1].label, "Your best");
  EXPECT_NEAR(viewer->Duration(), 70.0f, 1e-3f) << "the longer lap, the player's";
  EXPECT_EQ(GhostRequests(), before + 1);
  Named("Back").Press();
  Frames(2);
  EXPECT_NE(engine.ActiveScene().Find("MainMenuCanvas"), nullptr);
}

}  // namespace
}  // namespace Redirar
