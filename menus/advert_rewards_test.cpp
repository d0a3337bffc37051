// What a watched advert earns, in the main menu against the real redirar-server: fuel
// from the refuel screen, free coins from the header, nothing for an advert skipped, and
// the free canister and the free coins refused while their timers run. The house
// promotion on screen as an interstitial, with its close button after its viewing time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <chrono>
#include <regex>

#include "api/test_support.h"
#include "api/api.h"
#include "api/date_time.h"
#include "api/fuel_records.h"
#include "api/intro_records.h"
#include "api/player_records.h"
#include "economy/free_coins.h"
#include "economy/free_coins_state.h"
#include "engine/engine.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/runtime_pictures.h"
#include "fuel/countdown.h"
#include "fuel/fuel_startup.h"
#include "fuel/fuel_state.h"
#include "fuel/refuel.h"
#include "menus/advert_screens.h"
#include "menus/main_menu_scene.h"
#include "progress/game_settings.h"
#include "model/session.h"
#include "server/testing/server_process.h"
#include "services/house_network.h"
#include "services/promo_manager.h"
#include "startup/player_state.h"

namespace Redirar {
namespace {

using Server::Testing::ServerProcess;
using namespace Kestrix;

// The text keeps the two largest units, leaves out a zero one and cuts fractions. 3661 s loses its
// last second and reads "1h 1min", 3605 s skips the minutes and reads "1h 5sec", and a negative
// time reads as zero.
TEST(Countdown, TextCutsEachUnit) {
  struct Case {
    float seconds;
    const char* text;
  };
  for (const Case& c : {Case{3600, "1h"}, Case{3661, "1h 1min"}, Case{3605, "1h 5sec"}, Case{120, "2min"},
                        Case{125.7f, "2min 5sec"}, Case{59.9f, "59sec"}, Case{0, "0sec"}, Case{-3, "0sec"}})
    EXPECT_EQ(Countdown(c.seconds).ToString(), c.text) << c.seconds;
  Countdown running;
  // Here the total seconds go up from 1.5 to 2, whereas the text cuts. The steps of 1 and 0.5 are
  // exact in a float, so the countdown ends precisely on the second one.
  running.Start(1.5f);
  EXPECT_EQ(running.GetTotalSeconds(), 2u);
  EXPECT_FALSE(running.Apply(1));
  EXPECT_TRUE(running.Apply(0.5f)) << "it reports the moment it runs out";
  EXPECT_FALSE(running.IsRunning());
  EXPECT_FALSE(running.Apply(1)) << "and only once";
}

// The server process and its store are shared by the whole suite, while each test gets a player, a
// data directory and an engine of its own. SetUp ends in the main menu with 8 of 10 units of fuel,
// and the tests compare the server's record, read through Intro, with the state held on the
// device.
class AdvertRewards : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    store_ = new std::string("sqlite:" + (Server::Testing::Secrets().dir /
                                          ("rewards-" + std::to_string(Server::Testing::FreePort()) + ".db"))
                                             .string());
    server_ = new ServerProcess(REDIRAR_SERVER_BINARY, *store_, engine::ContentDirectory().string());
    std::string out;
    // The promotion goes into the same store the running server uses. Its 1500 ms are what
    // WatchOnTheWallClock has to outlast, and its title, body and image are what the advert tests
    // look for on screen.
    ASSERT_EQ(Server::Testing::RunCommand(
                  REDIRAR_SERVER_BINARY,
                  {"admin", "--store", *store_, "--content", engine::ContentDirectory().string(), "promo-add", "--title",
                   "Night cup", "--body", "Race under the lights", "--target", "https://example.org/night", "--image",
                   (engine::ContentDirectory() / "Trophies" / "gold.png").string(), "--duration-ms", "1500",
                   "--after-ms", "0"},
                  &out),
              0)
        << out;
  }
  static void TearDownTestSuite() {
    delete server_;
    delete store_;
  }

  void SetUp() override {
    // The settings are pointed at the test's own directory before the profile is first used, so
    // progress saved by an earlier test is not picked up.
    engine::SetDataDirectory(dir_.path());
    GameSettings::GetInstance().SetDataDirectory(dir_.path());
    ApiSettings settings;
    settings.server = ServerDefinition{"https://127.0.0.1", static_cast<std::uint32_t>(server_->port()), "test"};
    settings.User = "game";
    settings.Password = Server::Testing::TestSecrets::kPassword;
    settings.CaFile = Server::Testing::Secrets().cert.string();
    // Ask steps the engine while it waits for replies, so a scene is loaded before the first
    // request. The main menu has to wait until the player's state exists.
    engine.RegisterScene("Empty", [](engine::Scene&) {});
    engine.LoadScene("Empty");
    Api::GetInstance().Configure(settings);
    // Static, so it keeps counting across tests: the server is shared, and each test needs a
    // device id and a name not used before.
    static int players = 0;
    const std::string n = std::to_string(++players);
    const Response created = Ask([&](auto cb) {
      Api::GetInstance().CreateDeviceUser("dev-rewards-" + n + "-" + std::to_string(server_->port()), "Rewards" + n, 5,
                                          {1}, cb);
    });
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // player that was not created.
    ASSERT_EQ(created.code, 201) << created.body;
    const auto account = Json::Read<CreateUserResponseData>(created.body);
    ASSERT_TRUE(account);
    user_ = account->id;
    Kestrix::Saves::Session::GetInstance().SetPlayerKey(account->key);
    // A player past the first lap whose tank the server has set up (8 of 10); the intro
    // makes the client authenticated, as the start-up does.
    Intro();
    ASSERT_EQ(Ask([](auto cb) { Api::GetInstance().InitFuel(cb); }).code, 201);
    // Read again after InitFuel, so that the fuel and free-coins state built from it reflect the
    // new tank. The wallet takes its coins from the same reply, and device and server start out
    // equal.
    const UserIntroResponseData intro = Intro();
    FuelStartup().CreateFromIntro(intro, 0);
    FreeCoinsStartup().CreateFromIntro(intro, 0);
    PlayerState::CreateFromServer("Rewards", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, {}, {}, 0);
    Profile& profile = GameSettings::GetInstance().Profile();
    profile.wallet->SetCoins(intro.coins);
    profile.tutorial->FirstLapCompleted();
    // The first visit's hint sets the canister's own countdown; most tests meet the server's.
    if (hintSeen) profile.tutorial->FuelPopupCompleted();
    GameSettings::GetInstance().SaveProfile();

    Adverts::InstallHouseAdverts();
    Adverts::AdvertManager::GetInstance().interstitialTimeout = 1;
    auto& promos = Adverts::PromoManager::GetInstance();
    // Links are collected in `opened` instead of being followed, so a test can check whether a tap
    // got through.
    promos.promo.openUrl = [this](const std::string& url) { opened.push_back(url); };
    // The advert screens live in the process scene, outside the main menu's scene. That is why
    // Find and Shown search both.
    screens = &Adverts::BuildAdvertScreens(engine.ProcessScene(), promos, Video());
    RegisterMainMenuScene(engine, {});
    engine.LoadScene(kMainMenuScene);
    Frames(2);
  }
  void TearDown() override {
    // The session and the data directory are global and would otherwise carry over into the next
    // test.
    Kestrix::Saves::Session::GetInstance().SetPlayerKey("");
    engine::SetDataDirectory({});
  }

  // The server's view of the player, used to check what really was credited. A reply that can't be
  // parsed yields a default-constructed value rather than a failure here.
  UserIntroResponseData Intro() {
    const Response intro = Ask([this](auto cb) { Api::GetInstance().UserIntro(user_, LocalDateTimeNow(), cb); });
    return Json::Read<UserIntroResponseData>(intro.body).value_or(UserIntroResponseData{});
  }
  // Spends fuel as a race start does, on the server and in the local tank.
  void Burn(int units) {
    // One request per unit, then a single change to the local tank, so both sides end up the same.
    // A failed ASSERT leaves only this helper, before the local tank is touched; the calling test
    // goes on.
    for (int i = 0; i < units; ++i)
      ASSERT_EQ(Ask([](auto cb) { Api::GetInstance().Fuel(-1, ShippedFuelSources().raceStartup, cb); }).code, 201);
    FuelState::GetInstance()->AddAmount(static_cast<std::int8_t>(-units));
  }
  // These tests run the game's time faster than the wall clock, which the server times an
  // advert's view token by: a reward claimed sooner than the promotion's 1.5 s after its
  // start would be refused, so the wall clock is let catch up with a watched advert.
  void WatchOnTheWallClock() {
    // The token has to be there before the sleep, since the server measures from its issue. The
    // 1600 ms leave a margin of 100 over the promotion's 1500. No frames run during the sleep, so
    // the advert on screen does not advance.
    ASSERT_TRUE(RunUntil([] { return Api::GetInstance().HoldsAdvertToken(); })) << "the advert's start has its token";
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
  }

  // Waiting for a reply costs frames, and the game's timers move on with them. Tests that read a
  // long countdown after a request therefore match a pattern and not an exact text.
  Response Ask(const std::function<void(Api::Callback)>& send) {
    return Redirar::Testing::AskWhileRunning([this] { Frames(1); }, send);
  }
  bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
    return Redirar::Testing::RunFramesUntil([this] { Frames(1); }, done, seconds);
  }
  // Frames of the game's real time: the advert's length and the timers pass in them.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  // Part of a frame is cut off: 9.5 s gives 570 frames, and 0.01 s would give none.
  void Seconds(float s) { Frames(static_cast<int>(s * 60)); }
  // The active scene is searched first, so an object there wins over one with the same path in the
  // process scene.
  engine::GameObject& Find(const std::string& path) {
    engine::GameObject* o = engine.ActiveScene().Find(path);
    if (!o) o = engine.ProcessScene().Find(path);
    EXPECT_NE(o, nullptr) << path;
    static engine::GameObject* none = nullptr;
    return o ? *o : *none;
  }
  engine::Button& ButtonAt(const std::string& path) { return *Find(path).GetComponent<engine::Button>(); }
  std::string TextAt(const std::string& path) { return Find(path).GetComponent<engine::Text>()->text; }
  // Unlike Find, this takes a missing object as not shown and reports no failure. An object under
  // an inactive parent counts as hidden too.
  bool Shown(const std::string& path) {
    engine::GameObject* o = engine.ActiveScene().Find(path);
    if (!o) o = engine.ProcessScene().Find(path);
    return o && o->ActiveInHierarchy();
  }
  Adverts::HouseRewardedVideo& Video() { return Adverts::HouseNetwork::GetInstance().video; }
  // Goes through the header's button, so the menu's own wiring is exercised as well. Like the
  // other helpers with an ASSERT, it can't stop the calling test.
  void OpenRefuel() {
    ASSERT_TRUE(ButtonAt("MainMenuCanvas/Header/PlayerCard/Fuel").Press()) << "the header's fuel button";
    ASSERT_TRUE(Shown(kRefuel));
  }

  // SetUp reads this, so a derived fixture has to change it in its constructor.
  bool hintSeen = true;
  static constexpr const char* kRefuel = "MainMenuPopups/RefuelScreenOverlay/RefuelScreen";
  static inline std::string* store_ = nullptr;
  static inline ServerProcess* server_ = nullptr;
  // Declared before the engine and so destroyed after it: the directory is still there while the
  // engine shuts down.
  engine::test_support::TempDir dir_;
  engine::Engine engine;
  std::int32_t user_ = 0;
  Adverts::AdvertScreensBehaviour* screens = nullptr;
  std::vector<std::string> opened;
};

TEST_F(AdvertRewards, TheCanisterPoursOnceThenTheScreenCountsDownAndTheServerRefusesUntilThen) {
  OpenRefuel();
  const std::string canister = std::string(kRefuel) + "/Canister/FreeFuel/";
  EXPECT_EQ(TextAt(std::string(kRefuel) + "/Tank"), "8 / 10");
  EXPECT_TRUE(Shown(canister + "Pour"));
  EXPECT_FALSE(ButtonAt(canister + "Pour").IsInteractable()) << "8 + 3 would overfill a tank of 10";
  // From 8 down to 7, where the canister's 3 units fit exactly into a tank of 10.
  Burn(1);
  ASSERT_TRUE(ButtonAt(canister + "Pour").IsInteractable());
  EXPECT_EQ(TextAt(canister + "Pour/Amount"), "+3");

  ASSERT_TRUE(ButtonAt(canister + "Pour").Press());
  // The reply needs frames to arrive and none have run since the press, so the loading state can
  // be seen here.
  EXPECT_TRUE(Shown(std::string(kRefuel) + "/Canister/Loading"));
  ASSERT_TRUE(RunUntil([&] { return Shown(canister + "CanisterTimer"); }));
  EXPECT_FALSE(Shown(canister + "Pour"));
  EXPECT_FALSE(Shown(std::string(kRefuel) + "/Canister/Loading"));
  EXPECT_EQ(FuelState::GetInstance()->GetAmount(), 10);
  EXPECT_EQ(Intro().fuel_amount, 10);
  // Lets the displayed counter catch up with the amount, and takes the canister's hour below 60
  // minutes, which the pattern further down expects.
  Seconds(1);
  EXPECT_EQ(TextAt(std::string(kRefuel) + "/Tank"), "10 / 10") << "the counter has rolled up";
  EXPECT_TRUE(std::regex_match(TextAt(canister + "CanisterTimer/Time"), std::regex("59min 5\\dsec")))
      << TextAt(canister + "CanisterTimer/Time");

  // With room in the tank again the server still refuses the canister before its time.
  Burn(3);
  // The Pour button is hidden while the timer runs, so the request is made on the component
  // itself. The tank is at 7 and 3 more would fit, which leaves the timer as the reason for the
  // refusal.
  auto& request = *Find(std::string(kRefuel) + "/Canister/FreeFuel").GetComponent<Fuel::ServerRefuelingBehaviour>();
  bool refused = false, refueled = false;
  // Both outcomes are watched, so the wait also ends if the server wrongly grants the fuel, and
  // the next check then fails at once instead of after a timeout.
  request.OnFullCapacity.Subscribe([&] { refused = true; });
  request.OnRefueled.Subscribe([&](std::int8_t, std::uint16_t) { refueled = true; });
  request.RefuelTimer(3);
  ASSERT_TRUE(RunUntil([&] { return refused || refueled; }));
  EXPECT_TRUE(refused);
  EXPECT_EQ(FuelState::GetInstance()->GetAmount(), 7);
  EXPECT_EQ(Intro().fuel_amount, 7);
  EXPECT_TRUE(Shown(canister + "CanisterTimer")) << "the screen still shows the time left";
}

TEST_F(AdvertRewards, AnAdvertSkippedEarnsNoFuelAndOneWatchedToTheEndFillsTheTank) {
  // The tank starts at 5. The skipped advert has to leave it there, and the watched one adds 2 for
  // a final 7 of 10.
  Burn(3);
  OpenRefuel();
  const std::string watch = std::string(kRefuel) + "/Advert/RewardedFuel/WatchAdvert";
  ASSERT_TRUE(RunUntil([&] { return ButtonAt(watch).IsInteractable(); })) << TextAt(watch + "/Text");
  EXPECT_EQ(TextAt(watch + "/Text"), "Watch an advert");
  EXPECT_EQ(TextAt(watch + "/Amount"), "+2");

  ASSERT_TRUE(ButtonAt(watch).Press());
  Frames(2);
  const std::string advert = "Adverts/RewardedVideoOverlay/RewardedVideo";
  ASSERT_TRUE(Shown(advert));
  EXPECT_EQ(TextAt(advert + "/Title"), "Night cup");
  // The note rounds up: two frames in, a little under 10 s remain and it still says 10. After 4
  // more seconds about 5.97 s are left, shown as 6.
  EXPECT_EQ(TextAt(advert + "/Note"), "Reward in 10 seconds");
  EXPECT_NE(engine::FindRuntimePicture(Find(advert + "/Picture").GetComponent<engine::Image>()->sprite), nullptr)
      << "the promotion's picture is on screen";
  Seconds(4);
  EXPECT_EQ(TextAt(advert + "/Note"), "Reward in 6 seconds");
  ASSERT_TRUE(ButtonAt(advert + "/SkipAdvert").Press()) << "skip";
  Frames(2);
  EXPECT_FALSE(Shown(advert));
  // Gives a reward sent by mistake some time to arrive before the amounts are compared.
  Seconds(1);
  EXPECT_EQ(FuelState::GetInstance()->GetAmount(), 5);
  EXPECT_EQ(Intro().fuel_amount, 5) << "a skipped advert earns nothing";

  ASSERT_TRUE(RunUntil([&] { return ButtonAt(watch).IsInteractable(); })) << "the next advert is loaded";
  ASSERT_TRUE(ButtonAt(watch).Press());
  WatchOnTheWallClock();
  // Stops just short of the advert's 10 s to show that nothing is paid early. The frames spent
  // waiting for the token count as well, so only half a second of game time is left for them.
  Seconds(9.5f);
  EXPECT_EQ(FuelState::GetInstance()->GetAmount(), 5);
  ASSERT_TRUE(RunUntil([&] { return FuelState::GetInstance()->GetAmount() == 7; }));
  EXPECT_FALSE(Shown(advert));
  EXPECT_EQ(Intro().fuel_amount, 7);
  EXPECT_TRUE(Shown(std::string(kRefuel) + "/Canister/FreeFuel/Pour")) << "the canister timer is not the advert's";
}

TEST_F(AdvertRewards, FreeCoinsAfterAWatchedAdvertThenTheTimerAndTheServerRefusesAnEarlyClaim) {
  const std::string slot = "MainMenuCanvas/Header/FreeCoinsSlot/FreeCoins/";
  // Read from the server and not assumed, so the checks hold whatever balance a new player is
  // given.
  const std::uint32_t before = Intro().coins;
  ASSERT_TRUE(Shown(slot + "ClaimFreeCoins"));
  EXPECT_FALSE(Shown(slot + "FreeCoinsTimer"));
  EXPECT_EQ(TextAt(slot + "ClaimFreeCoins/Amount"), "+100");
  ASSERT_TRUE(RunUntil([&] { return ButtonAt(slot + "ClaimFreeCoins").IsInteractable(); }));
  EXPECT_EQ(TextAt(slot + "ClaimFreeCoins/Text"), "Free coins");
  ASSERT_TRUE(ButtonAt(slot + "ClaimFreeCoins").Press());
  WatchOnTheWallClock();
  // The timer stands for a granted claim: it appears only after the reply, so the balances can be
  // compared from here on.
  ASSERT_TRUE(RunUntil([&] { return Shown(slot + "FreeCoinsTimer"); }));
  EXPECT_FALSE(Shown("Adverts/RewardedVideoOverlay"));
  EXPECT_EQ(Intro().coins, before + 100);
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), before + 100) << "credited and saved";
  Frames(3);
  EXPECT_EQ(TextAt("MainMenuCanvas/Header/PlayerCard/Coins"), std::to_string(before + 100));
  // The timer has only just started from four hours, and the text leaves out seconds next to
  // hours, so one second later it already reads "3h 59min".
  EXPECT_TRUE(std::regex_match(TextAt(slot + "FreeCoinsTimer/Time"), std::regex("3h 59min|4h")))
      << TextAt(slot + "FreeCoinsTimer/Time");

  auto& request = *Find("MainMenuCanvas/Header/FreeCoinsSlot/FreeCoins").GetComponent<FreeCoins::ServerFreeCoinsBehaviour>();
  bool refused = false, rewarded = false;
  request.OnLimitExceeded.Subscribe([&] { refused = true; });
  // As with the canister, success is watched too, so that a wrong grant ends the wait at once.
  request.OnRewarded.Subscribe([&](std::uint16_t, std::uint32_t, std::int64_t) { rewarded = true; });
  request.RewardFreeCoins();
  ASSERT_TRUE(RunUntil([&] { return refused || rewarded; }));
  EXPECT_TRUE(refused) << "422: the claim ends";
  EXPECT_EQ(Intro().coins, before + 100);
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), before + 100);
}

// The device is set 300 above the server before a claim of 100. Adding to the local wallet would
// end at 400 above the old balance, taking over the server's figure at 100, so the result tells
// the two apart.
TEST_F(AdvertRewards, AClaimLeavesTheServersBalanceWhateverTheDeviceBelievedAndTheHeaderShowsIt) {
  const std::string header = "MainMenuCanvas/Header/PlayerCard/Coins";
  const std::uint32_t before = Intro().coins;
  // This device believes in 300 coins the server never paid (a track bought offline,
  // say, which the server did not take).
  GameSettings::GetInstance().Wallet()->SetCoins(before + 300);
  EXPECT_EQ(TextAt(header), std::to_string(before + 300)) << "the header follows the wallet, no refresh asked";
  // The claim a watched advert makes, with the view token the advert's start was given.
  Api::GetInstance().RequestAdvertToken(1);
  WatchOnTheWallClock();
  auto& request = *Find("MainMenuCanvas/Header/FreeCoinsSlot/FreeCoins").GetComponent<FreeCoins::ServerFreeCoinsBehaviour>();
  request.RewardFreeCoins();
  ASSERT_TRUE(RunUntil([&] { return Shown("MainMenuCanvas/Header/FreeCoinsSlot/FreeCoins/FreeCoinsTimer"); }));
  EXPECT_EQ(Intro().coins, before + 100);
  EXPECT_EQ(GameSettings::GetInstance().Wallet()->GetCoins(), before + 100) << "the reply's balance, not " << before + 400;
  EXPECT_EQ(TextAt(header), std::to_string(before + 100));
  // Drops the profile held in memory, so the next read has to come from what was saved.
  GameSettings::GetInstance().ForgetProfile();
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), before + 100) << "and stored";
}

TEST_F(AdvertRewards, AnInterstitialCoversTheScreenAndOffersItsCloseButtonAfterItsViewingTime) {
  auto& promos = Adverts::PromoManager::GetInstance();
  auto& ads = Adverts::AdvertManager::GetInstance();
  ads.RegisterPlayer({[] { return true; }, [] { return true; }});
  // The order matters: the promotions have to be initialised before the manager starts waiting for
  // an advert, and the advert has to be ready before it is shown.
  ASSERT_TRUE(RunUntil([&] { return promos.isInitialized; }));
  ads.StartWaiting();
  ASSERT_TRUE(RunUntil([&] { return ads.isReady; }));
  int closed = 0;
  ads.ShowInterstitial([&] { ++closed; });
  Frames(1);
  const std::string view = "Adverts/InterstitialOverlay/Interstitial";
  ASSERT_TRUE(Shown(view));
  EXPECT_EQ(TextAt(view + "/Title"), "Night cup");
  EXPECT_EQ(TextAt(view + "/Description"), "Race under the lights");
  EXPECT_FALSE(Shown(view + "/CloseAdvert"));
  // The promotion's 1.5 s are rounded up in the note.
  EXPECT_EQ(TextAt(view + "/Note"), "You can close this in 2 seconds");
  ButtonAt(view + "/Picture").Press();
  EXPECT_TRUE(opened.empty()) << "no tap goes through the fade-in";
  // With the frame before it this makes 91 frames, about 1.52 s, and the button is still missing
  // although the bare 1.5 s have passed. After 36 more, at about 2.12 s, it has to be there.
  Seconds(1.5f);
  EXPECT_FALSE(Shown(view + "/CloseAdvert"));
  Seconds(0.6f);
  ASSERT_TRUE(Shown(view + "/CloseAdvert"));
  EXPECT_EQ(closed, 0);
  ASSERT_TRUE(ButtonAt(view + "/CloseAdvert").Press());
  Frames(1);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(Shown(view));
  // Closing the advert has to leave game time running at its normal speed, or the menu behind it
  // would stand still.
  EXPECT_EQ(engine.time().timeScale, 1);
}

// The same setup for a player who has not yet seen the fuel hint. The inherited suite setup runs
// again for this fixture, with a new server and store, after the other suite has torn down its
// own.
class FirstFuelVisit : public AdvertRewards {
 protected:
  // GoogleTest calls SetUp after the constructor, so the flag is in place when the profile is
  // prepared.
  FirstFuelVisit() { hintSeen = false; }
};

TEST_F(FirstFuelVisit, TheHintLeadsToTheRefuelScreenOnceAndShowsTheCanisterCountdown) {
  const std::string hint = "MainMenuCanvas/Header/PlayerCard/Fuel/Tooltip";
  ASSERT_TRUE(Shown(hint));
  // Down to 5, so that the canister's 3 units fit and the button can be pressed as soon as the
  // countdown is over.
  Burn(3);
  OpenRefuel();
  EXPECT_FALSE(Shown(hint));
  const std::string canister = std::string(kRefuel) + "/Canister/FreeFuel/";
  ASSERT_TRUE(Shown(canister + "CanisterTimer")) << "a ready canister waits a short countdown the first time";
  EXPECT_EQ(TextAt(canister + "CanisterTimer/Time"), "30sec");
  // 1812 frames, 12 more than the 30 s need, so rounding in the summed frame times can't leave the
  // countdown unfinished.
  Seconds(30.2f);
  EXPECT_TRUE(Shown(canister + "Pour"));
  EXPECT_TRUE(ButtonAt(canister + "Pour").IsInteractable());
  EXPECT_TRUE(GameSettings::GetInstance().Profile().tutorial->FuelPopup()) << "saved as seen";
}

}  // namespace
}  // namespace Redirar
