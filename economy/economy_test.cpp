// Coins: the balance's text, and buying tracks and levels from the main menu's tiles
// against the real redirar-server on a loopback port.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "api/test_support.h"
#include "api/api.h"
#include "api/date_time.h"
#include "api/intro_records.h"
#include "api/player_records.h"
#include "economy/currency.h"
#include "economy/free_coins.h"
#include "economy/free_coins_state.h"
#include "economy/unlocks.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/state_machine.h"
#include "engine/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "menus/difficulty_tiles.h"
#include "menus/main_menu_scene.h"
#include "menus/trophies_positions_popup.h"
#include "leaderboards/trophies_positions.h"
#include "widgets/tabs.h"
#include "menus/menu_player.h"
#include "menus/menu_state_machine.h"
#include "widgets/popups.h"
#include "menus/track_detail_behaviour.h"
#include "menus/tracks_behaviour.h"
#include "progress/game_settings.h"
#include "model/session.h"
#include "server/testing/server_process.h"
#include "startup/player_state.h"
#include "model/tutorial.h"

namespace Redirar {
namespace {

using Server::Testing::ServerProcess;

// Walks the edges of each range with the short form starting at 10 000: 9 999 is still in full,
// 999 999 stays in thousands because digits are cut, and one coin above 99 million switches to the
// capped "99+ M".
TEST(Currency, BalancesShowInFullThenCutToThousandsAndMillions) {
  // Digit groups and units are joined by a no-break space, so an ordinary space in an expected
  // text would fail the comparison.
  const std::string nbsp = "\u00A0";
  struct Case {
    std::uint64_t value;
    std::string text;
  };
  for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{9999, "9" + nbsp + "999"}, Case{12345, "12,3 k"},
                        Case{10050, "10 k"}, Case{100000, "100 k"}, Case{100001, "100 k"}, Case{999999, "999 k"},
                        Case{1000000, "1 M"}, Case{1239999, "1,23 M"}, Case{9999999, "9,99 M"},
                        Case{10000000, "10 M"}, Case{99000000, "99 M"}, Case{99000001, "99+ M"}})
    EXPECT_EQ(Player::Currency(c.value, 10000).ToString(), c.text) << c.value;
}

// The claim's amount reads as every coin amount does, its digits grouped.
TEST(FreeCoinsAmount, ShowsTheClaimWithGroupedDigitsAndFollowsItsChanges) {
  engine::Engine engine;
  // The state has to exist before the component is added: the behaviour looks it up in OnEnable
  // and subscribes to its amount there.
  Kestrix::FreeCoinsState& state = Kestrix::FreeCoinsState::CreateFromServer(1000, 0, 0);
  engine::GameObject& o = engine.ActiveScene().CreateObject("Amount");
  auto& text = o.AddComponent<engine::Text>();
  o.AddComponent<Kestrix::FreeCoins::FreeCoinsAmountBehaviour>(&text);
  // No frame has run yet, so this text comes from the component being enabled as it is added; the
  // next check covers the change event.
  EXPECT_EQ(text.text, "+1\u00A0000");
  state.SetAmount(25000);
  EXPECT_EQ(text.text, "+25\u00A0000");
}

// A player on a real server with the main menu built over their stored profile.
class UnlockOnServer : public ::testing::Test {
 protected:
  // Builds the whole chain in order: data directories, server, client settings, a running scene,
  // then the account. The requests at the end need the server up, the client configured and an
  // engine that can run frames while they wait.
  void SetUp() override {
    engine::SetDataDirectory(dir_.path());
    GameSettings::GetInstance().SetDataDirectory(dir_.path());
    // A port number in the file name gives the fixture a database name of its own, and Grant later
    // passes the same store to the admin command.
    store_ = "sqlite:" + (Server::Testing::Secrets().dir / ("economy-" + std::to_string(Server::Testing::FreePort()) + ".db")).string();
    server_ = std::make_unique<ServerProcess>(REDIRAR_SERVER_BINARY, store_, engine::ContentDirectory().string());
    ApiSettings settings;
    settings.server = ServerDefinition{"https://127.0.0.1", static_cast<std::uint32_t>(server_->port()), "test"};
    settings.User = "game";
    settings.Password = Server::Testing::TestSecrets::kPassword;
    settings.CaFile = Server::Testing::Secrets().cert.string();
    // An empty scene is enough here: Ask runs engine frames until its reply is in, before any menu
    // has been loaded.
    engine.RegisterScene("Empty", [](engine::Scene&) {});
    engine.LoadScene("Empty");
    Api::GetInstance().Configure(settings);
    const Response created = Ask([](auto cb) { Api::GetInstance().CreateDeviceUser("dev-coins", "Coins", 5, {1, 2}, cb); });
    ASSERT_EQ(created.code, 201) << created.body;
    const auto account = Json::Read<CreateUserResponseData>(created.body);
    ASSERT_TRUE(account);
    user_ = account->id;
    // The key belongs to the account just created and goes into the session before the intro below
    // is asked for that user.
    Kestrix::Saves::Session::GetInstance().SetPlayerKey(account->key);
    ServerCoins();  // the intro makes the client authenticated, as the start-up does
    // OpenMenu's screens and the level purchase read this singleton, so it is created afresh for
    // each test with nothing but the name filled in.
    Kestrix::PlayerState::CreateFromServer("Coins", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, {}, {}, 0);
  }
  void TearDown() override {
    // The session and the data directory outlive the fixture, so both are emptied to keep this
    // player out of the next test.
    Kestrix::Saves::Session::GetInstance().SetPlayerKey("");
    engine::SetDataDirectory({});
  }

  void Grant(int coins) {
    std::string out;
    // Runs the server's own admin command as a second process on the same store, so the coins
    // exist on the server only. The device learns of them when a test reads ServerCoins and hands
    // the figure to OpenMenu.
    ASSERT_EQ(Server::Testing::RunCommand(REDIRAR_SERVER_BINARY,
                                          {"admin", "grant-coins", std::to_string(user_), std::to_string(coins), "--reason",
                                           "test", "--store", store_, "--content", engine::ContentDirectory().string()},
                                          &out),
              0)
        << out;
  }
  // The menu over a profile that holds `coins` (the start-up copies the server's there).
  void OpenMenu(std::uint32_t coins) {
    // The profile is filled and saved before the scene loads, so the menu is built over these
    // values. `coins` may differ from the server's balance on purpose; several tests depend on
    // that gap.
    Profile& profile = GameSettings::GetInstance().Profile();
    profile.wallet->SetCoins(coins);
    // Tracks 1 and 2 are open, which leaves track 3 as the locked one that the tests try to buy.
    profile.unlockedTracks = {1, 2};
    GameSettings::GetInstance().SaveProfile();
    RegisterMainMenuScene(engine, {});
    engine.LoadScene(kMainMenuScene);
    Frames(2);
    // Looked up only after the scene has loaded, since both components belong to it; loading
    // another scene would call for a fresh lookup.
    menu = engine.ActiveScene().FindComponent<MenuStateMachine>(true);
    popups = engine.ActiveScene().FindComponent<PopupsBehaviour>(true);
  }
  // Reads the balance through a new intro request, so it shows what the server has stored and not
  // what the device believes. SetUp has already made the first intro, and the daily bonus that
  // came with it is part of the figure.
  std::uint32_t ServerCoins() {
    const Response intro = Ask([this](auto cb) { Api::GetInstance().UserIntro(user_, LocalDateTimeNow(), cb); });
    return Json::Read<UserIntroResponseData>(intro.body).value_or(UserIntroResponseData{}).coins;
  }
  Response Ask(const std::function<void(Api::Callback)>& send) {
    return Redirar::Testing::AskWhileRunning([this] { Frames(1); }, send);
  }
  // Runs frames until `done` holds or the time is up, and returns false in the latter case, so
  // callers assert on the result.
  bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
    return Redirar::Testing::RunFramesUntil([this] { Frames(1); }, done, seconds);
  }
  void Frames(int n) {
    // Each frame advances the engine by a sixtieth of a second; the usual Frames(2) after a screen
    // change is about 33 ms of game time.
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  engine::Button& Tile(engine::RectTransform* container, const std::string& name) {
    engine::GameObject* tile = container->gameObject().FindChild(name);
    EXPECT_NE(tile, nullptr) << name;
    return *tile->GetComponent<engine::Button>();
  }
  std::string TileStatus(const std::string& track) {
    return Tile(Tracks().container, track).gameObject().FindChild("Best")->GetComponent<engine::Text>()->text;
  }
  // A locked track's tile opens its detail, whose race button offers the unlock.
  void OfferFromDetail(const std::string& track) {
    Tile(Tracks().container, track).Press();
    Frames(2);
    ASSERT_EQ(menu->machine->CurrentStateName(), "Track");
    Detail().startButton->Press();
  }
  TrackDetailBehaviour& Detail() { return *engine.ActiveScene().FindComponent<TrackDetailBehaviour>(true); }
  std::string StartCaption() { return Detail().texts.start->text; }
  TracksBehaviour& Tracks() { return *engine.ActiveScene().FindComponent<TracksBehaviour>(true); }
  DifficultyTilesBehaviour& Levels() { return *engine.ActiveScene().FindComponent<DifficultyTilesBehaviour>(true); }
  std::uint32_t MenuCoins() { return engine.ActiveScene().FindComponent<MenuPlayer>(true)->Coins(); }
  // Looks in the device's profile, not on the server. A profile without a list of tracks counts as
  // having none unlocked.
  bool Unlocked(int track) {
    const auto& tracks = GameSettings::GetInstance().Profile().unlockedTracks;
    return tracks && std::find(tracks->begin(), tracks->end(), track) != tracks->end();
  }

  // Members are destroyed in reverse order, so the server process goes before the engine, and the
  // temporary directory goes last.
  engine::test_support::TempDir dir_;
  engine::Engine engine;
  std::unique_ptr<ServerProcess> server_;
  std::string store_;
  std::int32_t user_ = 0;
  MenuStateMachine* menu = nullptr;
  PopupsBehaviour* popups = nullptr;
};

// The header's trophies ask the server for their ranking, keep it for the screens that
// show it, and open it on the world tab.
TEST_F(UnlockOnServer, TheTrophiesButtonStoresTheRankingAndShowsItInTabs) {
  GameSettings::GetInstance().save(TrophiesPositions(900, 90, 1000, 100));  // a stale one from an earlier race
  OpenMenu(ServerCoins());
  engine::Scene& scene = engine.ActiveScene();
  auto* button = scene.Find("MainMenuCanvas/Header/PlayerCard/TrophiesButton")->GetComponent<engine::Button>();
  button->Press();
  auto* popup = scene.FindComponent<TrophiesPositionsPopupBehaviour>(true);
  ASSERT_NE(popup, nullptr);
  // The popup opens only after the ranking has been asked for, so the test runs frames until then
  // before it reads what was stored.
  ASSERT_TRUE(RunUntil([&] { return popup->IsOpened(); }));
  const auto stored = GameSettings::GetInstance().load<TrophiesPositions>("trophiesPositions");
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->worldRank, 900u) << "the server's ranking replaces the stale one";
  EXPECT_NE(stored->worldPlayers, 1000u);
  // The labels are compared with the stored record, not with fixed ranks, which ties the screen to
  // the same figures later screens will load.
  EXPECT_EQ(popup->worldRank->text, TrackRank(stored->worldRank).ToPlacement());
  EXPECT_EQ(popup->nationalRank->text, TrackRank(stored->nationalRank).ToPlacement());
  engine::GameObject* world = popup->gameObject().FindChild("WorldPane");
  engine::GameObject* national = popup->gameObject().FindChild("NationalPane");
  ASSERT_TRUE(world && national);
  EXPECT_TRUE(world->ActiveSelf());
  EXPECT_FALSE(national->ActiveSelf());
  // The second tab is the national one; pressing it has to bring up the pane that was inactive
  // when the popup opened.
  popup->tabs->tabs[1]->Press();
  EXPECT_TRUE(national->ActiveSelf());
  popup->accept->Press();
  EXPECT_FALSE(popup->IsOpened());
}

// Follows two purchases through the menus and checks after each that the menu and the server
// agree. All amounts are relative to the starting balance: 300 for the track, then 2 500 for the
// level, 2 800 in all.
TEST_F(UnlockOnServer, ATrackAndALevelBoughtWithCoinsOpenTheirTiles) {
  Grant(3000);
  const std::uint32_t coins = ServerCoins();  // with the daily bonus of the first intro
  Profile& profile = GameSettings::GetInstance().Profile();
  if (!profile.tutorial) profile.tutorial = std::make_shared<Tutorial>();
  profile.tutorial->FirstLapCompleted();  // past the free first race: racing costs fuel
  OpenMenu(coins);
  menu->ChangeScreen("Race");
  Frames(2);
  menu->Tracks(1);
  Frames(2);
  // "Unlock" is the wording when the balance covers the price; a balance that falls short reads
  // "Locked" instead.
  EXPECT_EQ(TileStatus("track-03"), "Unlock  ·  300 coins");
  OfferFromDetail("track-03");
  EXPECT_EQ(StartCaption(), "UNLOCK  ·  300 coins");
  EXPECT_FALSE(Detail().texts.feeMarker->ActiveSelf()) << "nothing to race yet, so no fuel to show";
  ASSERT_TRUE(popups->confirm->IsOpened());
  EXPECT_EQ(popups->confirm->question->text, "Unlock Lakeside Sweep for 300 coins?");
  popups->confirm->accept->Press();
  // Accepting only sends the request. The track counts as unlocked once the reply has been
  // handled, so the balances are read after this wait.
  ASSERT_TRUE(RunUntil([&] { return Unlocked(3); }));
  Frames(2);
  // The same 300 coins must be gone in three places: the menu's player, the profile's wallet and
  // the server's store.
  EXPECT_EQ(MenuCoins(), coins - 300);
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), coins - 300);
  EXPECT_EQ(ServerCoins(), coins - 300);
  // The detail now shows the open track: its button races, with the entry fee on it.
  EXPECT_EQ(menu->machine->CurrentStateName(), "Track");
  EXPECT_EQ(StartCaption(), "RACE  ▶");
  EXPECT_TRUE(Detail().texts.feeMarker->ActiveSelf());
  EXPECT_EQ(Detail().texts.fee->text, "1 fuel");
  // Going back to the list shows that the tile was refreshed too: the price has given way to the
  // best time, which does not exist yet.
  menu->ChangeScreen("Back");
  Frames(2);
  EXPECT_EQ(TileStatus("track-03"), "No time yet");

  // The second level costs 2 500 of what is left.
  menu->ChangeScreen("Back");
  Frames(2);
  ASSERT_EQ(menu->machine->CurrentStateName(), "Race");
  Tile(Levels().container, "Difficulty2").Press();
  ASSERT_TRUE(popups->confirm->IsOpened());
  EXPECT_EQ(popups->confirm->question->text, "Unlock this level for 2\u00A0500 coins?");
  popups->confirm->accept->Press();
  // Levels are looked up in PlayerState, whereas the track above was found in the profile's list.
  ASSERT_TRUE(RunUntil([&] { return Kestrix::PlayerState::GetInstance()->HasUnlockedDifficulty(2); }));
  EXPECT_EQ(ServerCoins(), coins - 2800);
  EXPECT_EQ(MenuCoins(), coins - 2800);
  Frames(2);
  EXPECT_EQ(Tile(Levels().container, "Difficulty2").gameObject().FindChild("Status/Text")->GetComponent<engine::Text>()->text,
            "RACE  ▶");
}

// The device starts 400 coins too high. Paying 300 locally would leave it 100 above the server's
// old balance, so only taking over the balance in the reply gives the expected result.
TEST_F(UnlockOnServer, TheBalanceTheServerLeavesWinsOverWhatTheDeviceWorksOut) {
  Grant(3000);
  const std::uint32_t coins = ServerCoins();
  // This device believes in 400 coins more than the server holds (a track bought
  // offline that the server never took, say).
  OpenMenu(coins + 400);
  engine::Text* header = engine.ActiveScene().Find("MainMenuCanvas/Header/PlayerCard/Coins")->GetComponent<engine::Text>();
  // Checks the wrong figure on screen first, so that the last comparison proves the header really
  // changed.
  EXPECT_EQ(header->text, Player::Currency(coins + 400, 10000).ToString());
  menu->ChangeScreen("Race");
  Frames(2);
  menu->Tracks(1);
  Frames(2);
  OfferFromDetail("track-03");
  popups->confirm->accept->Press();
  ASSERT_TRUE(RunUntil([&] { return Unlocked(3); }));
  EXPECT_EQ(ServerCoins(), coins - 300);
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), coins - 300)
      << "the reply's balance, not the " << coins + 100 << " the price would leave";
  EXPECT_EQ(MenuCoins(), coins - 300);
  EXPECT_EQ(header->text, Player::Currency(coins - 300, 10000).ToString()) << "the header follows at once";
}

// Covers the refusal that only the server can give: with 1 000 coins the device's own check
// passes, the request goes out, and the server turns it down.
TEST_F(UnlockOnServer, TooFewCoinsOfferTheShopAndChangeNothing) {
  // The server holds fewer coins than the track's 300; this device still believes in
  // 1 000 (spent elsewhere).
  const std::uint32_t coins = ServerCoins();
  // The test makes sense only while the new account holds less than the track's price; a larger
  // starting balance would let the purchase succeed.
  ASSERT_LT(coins, 300u);
  OpenMenu(1000);
  menu->ChangeScreen("Race");
  Frames(2);
  menu->Tracks(1);
  Frames(2);
  OfferFromDetail("track-03");
  popups->confirm->accept->Press();
  // The confirm popup is used twice, first for the purchase and then, once the refusal is in, for
  // the offer to visit the shop.
  ASSERT_TRUE(RunUntil([&] { return popups->confirm->IsOpened(); }));
  EXPECT_EQ(popups->confirm->question->text, "Lakeside Sweep costs 300 coins.\nYou need more: visit the shop?");
  // The recorded amount is the full price of 300, not the coins that are lacking.
  EXPECT_EQ(engine.ActiveScene().FindComponent<Kestrix::UnlockBehaviour>(true)->LastInsufficientFunds().amount, 300u);
  EXPECT_FALSE(Unlocked(3));
  // A refused purchase leaves the device's balance as it was, even though it is higher than the
  // server's.
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), 1000u);
  EXPECT_EQ(ServerCoins(), coins);
  popups->confirm->accept->Press();
  Frames(2);
  EXPECT_EQ(menu->machine->CurrentStateName(), "Shop");
}

// One coin short of the 300 needed, so the device can refuse by itself and go straight to the shop
// offer.
TEST_F(UnlockOnServer, ALockedTileTheBalanceDoesNotCoverAsksNothingOfTheServer) {
  OpenMenu(299);
  menu->ChangeScreen("Race");
  Frames(2);
  menu->Tracks(1);
  Frames(2);
  EXPECT_EQ(TileStatus("track-03"), "Locked  ·  300 coins");
  OfferFromDetail("track-03");
  EXPECT_EQ(StartCaption(), "LOCKED  ·  300 coins");
  // Checked right after the press with no frame in between, so a request sent by the button would
  // still be counted here.
  EXPECT_EQ(Api::GetInstance().InFlight(), 0u);
  ASSERT_TRUE(popups->confirm->IsOpened());
  EXPECT_EQ(popups->confirm->question->text, "Lakeside Sweep costs 300 coins.\nYou need more: visit the shop?");
  // Declining closes the matter: the player stays on the track's screen, and the tile still shows
  // the same price and state.
  popups->confirm->decline->Press();
  Frames(2);
  EXPECT_EQ(menu->machine->CurrentStateName(), "Track");
  menu->ChangeScreen("Back");
  Frames(2);
  EXPECT_EQ(TileStatus("track-03"), "Locked  ·  300 coins");
}

}  // namespace
}  // namespace Redirar
