// Coin packs bought in the desktop test store and booked at the real redirar-server on
// a loopback port, the daily bonus popup over the main menu, and the sales' timing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "api/test_support.h"
#include "api/api.h"
#include "api/date_time.h"
#include "api/intro_records.h"
#include "api/player_records.h"
#include "economy/currency.h"
#include "economy/daily_bonus.h"
#include "economy/iap_manager.h"
#include "economy/purchasing.h"
#include "economy/sales.h"
#include "economy/shop.h"
#include "economy/test_store.h"
#include "engine/device.h"
#include "engine/resources.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "engine/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "menus/main_menu_scene.h"
#include "menus/menu_player.h"
#include "menus/menu_state_machine.h"
#include "widgets/popups.h"
#include "menus/sale_offers.h"
#include "saves/player_preferences.h"
#include "progress/game_settings.h"
#include "model/track_price.h"
#include "model/session.h"
#include "server/testing/server_process.h"
#include "services/event_analytics.h"
#include "startup/player_state.h"

namespace Redirar {
namespace {

using Server::Testing::ServerProcess;
using Server::Testing::TestSecrets;

// The no-break space in the expected prices and grouped numbers; an ordinary space would make
// those comparisons fail.
const std::string kNbsp = "\u00A0";

// A player on a real server, the test store over a file of the data directory, and the
// main menu built over the stored profile.
class ShopOnServer : public ::testing::Test {
 protected:
  // The order matters: the data directory is set before profile and store files are used, a scene
  // is loaded before the first request because Ask runs engine frames while it waits, and the
  // account must exist before Intro can ask for its id.
  void SetUp() override {
    engine::SetDataDirectory(dir_.path());
    GameSettings::GetInstance().SetDataDirectory(dir_.path());
    // The free port's number goes into the database's file name to tell it from those of other
    // tests.
    store_ = "sqlite:" + (Server::Testing::Secrets().dir / ("shop-" + std::to_string(Server::Testing::FreePort()) + ".db")).string();
    server_ = std::make_unique<ServerProcess>(REDIRAR_SERVER_BINARY, store_, engine::ContentDirectory().string());
    ApiSettings settings;
    settings.server = ServerDefinition{"https://127.0.0.1", static_cast<std::uint32_t>(server_->port()), "test"};
    settings.User = "game";
    settings.Password = TestSecrets::kPassword;
    settings.CaFile = Server::Testing::Secrets().cert.string();
    engine.RegisterScene("Empty", [](engine::Scene&) {});
    engine.LoadScene("Empty");
    Api::GetInstance().Configure(settings);
    const Response created =
        Ask([](auto cb) { Api::GetInstance().CreateDeviceUser("dev-shop", "Shopper", 5, {1, 2}, cb); });
    ASSERT_EQ(created.code, 201) << created.body;
    const auto account = Json::Read<CreateUserResponseData>(created.body);
    ASSERT_TRUE(account);
    user_ = account->id;
    Kestrix::Saves::Session::GetInstance().SetPlayerKey(account->key);
    firstIntro_ = Intro();  // the day's first pays the daily bonus
    // A sale lasts 3600 s, a shortfall waits 600 s before it is offered, and the cooldowns are
    // 1800 s for a custom and 7200 s for a random sale. The chance of 0 keeps a sale at the pack
    // that covers the shortfall. The sale tests below count with these numbers.
    Kestrix::Sales::GetInstance().CreateFromFiles(3600, 600, 1800, 7200, 0);
    UseStore(TestSecrets::kStoreKey);
  }
  void TearDown() override {
    // The clock function points into a Clock local to the test body, which is gone by now, so it
    // is dropped before anything can ask the time.
    Kestrix::Sales::SetClock(nullptr);
    Kestrix::Purchasing::UseStore(nullptr);
    Kestrix::Saves::Session::GetInstance().SetPlayerKey("");
    engine::SetDataDirectory({});
  }

  // A store made afresh over the same file, as at a new launch; the old one goes with
  // its wrapper.
  void UseStore(const std::string& key) {
    if (Kestrix::Purchasing::HasInstance()) {
      engine.Destroy(Kestrix::Purchasing::GetInstance().gameObject());
      // One frame carries out the destruction, so the old wrapper is gone before the next one is
      // made.
      Frames(1);
    }
    Kestrix::TestStoreSettings s;
    s.packageName = TestSecrets::kPackage;
    s.key = key;
    // The same file each time: a purchase left pending by one store is found again by the next.
    s.pendingFile = dir_ / "test-store.json";
    // The 2 000 pack has no cheaper twin. For the 6 000 pack 2.99 against 4.99 is a reduction of
    // 40.08 %, which the sale popup is expected to show as 40%.
    s.prices = {{"coins2000", 1.99},      {"coins6000", 4.99},      {"coins15000", 9.99},
                {"coins45000", 24.99},    {"coins100000", 49.99},   {"coins6000_sale", 2.99},
                {"coins15000_sale", 5.99}, {"coins45000_sale", 14.99}, {"coins100000_sale", 29.99}};
    store = std::make_shared<Kestrix::TestStore>(s);
    Kestrix::Purchasing::UseStore(store);
  }
  // Asks the server afresh at each call. A reply that cannot be read gives a default one, so a
  // failed request shows up as wrong values in the test's own checks. Only the day's first intro
  // pays the bonus, so further calls on that day do not change the balance.
  UserIntroResponseData Intro() {
    const Response r = Ask([this](auto cb) { Api::GetInstance().UserIntro(user_, LocalDateTimeNow(), cb); });
    return Json::Read<UserIntroResponseData>(r.body).value_or(UserIntroResponseData{});
  }
  // The start-up's part: the server's balance into the profile, the day of the bonus
  // into the player state; then the menu.
  void StartGame(const UserIntroResponseData& intro) {
    // Only the bonus day and its value matter to these tests; the remaining player state is left
    // empty or zero.
    Kestrix::PlayerState::CreateFromServer("Shopper", {}, 0, 0, 0, 0, 0, 0, 0, intro.daily_bonus_count,
                                           intro.daily_bonus_value, {}, {}, {}, {}, {}, 0);
    const auto& d = intro.daily_bonus_config;
    GameSettings::GetInstance().dailyBonuses = {d.day_1, d.day_2, d.day_3, d.day_4, d.day_5};
    Profile& profile = GameSettings::GetInstance().Profile();
    profile.wallet->SetCoins(intro.coins);
    profile.showAdverts = intro.show_adverts;
    // Saved before the menu scene is loaded, because the menu is built over the stored profile.
    GameSettings::GetInstance().SaveProfile();
    RegisterMainMenuScene(engine, {});
    engine.LoadScene(kMainMenuScene);
    Frames(3);
    // Looked up again at each start, since loading the scene replaces the objects that the earlier
    // pointers named.
    menu = engine.ActiveScene().FindComponent<MenuStateMachine>(true);
    popups = engine.ActiveScene().FindComponent<PopupsBehaviour>(true);
    manager = engine.ActiveScene().FindComponent<Kestrix::IAPManager>(true);
    bonus = engine.ActiveScene().FindComponent<Kestrix::DailyBonusPopup>(true);
  }
  // Waits for the 15 000 pack because it keeps its regular name while a 6 000 sale runs, when the
  // 2 000 pack is left out and the 6 000 tile bears its sale id. A failed ASSERT here returns from
  // this helper only, not from the calling test.
  void OpenShop() {
    if (bonus->IsOpened()) bonus->Close();
    menu->EnterShop();
    ASSERT_TRUE(RunUntil([&] { return Pack("coins15000") != nullptr; }));
  }
  // Finds a tile by the product id the shop named it with, or gives null while the product row is
  // hidden. Tiles waiting to be destroyed are passed over, as a rebuilt shop can briefly hold an
  // old and a new tile of one name.
  engine::GameObject* Pack(const std::string& product) {
    engine::GameObject* products = engine.ActiveScene().Find("MainMenuCanvas/Content/Shop/Products");
    if (!products || !products->ActiveInHierarchy()) return nullptr;
    for (engine::GameObject* tile : products->Children())
      if (tile->Name() == product && !tile->PendingDestroy()) return tile;
    return nullptr;
  }
  std::string Text(engine::GameObject* o, const std::string& path) {
    engine::GameObject* child = o ? o->FindChild(path) : nullptr;
    // A missing child gives a readable word, so the comparison fails with a clear message.
    return child ? child->GetComponent<engine::Text>()->text : "(none)";
  }
  ErrorPopupBehaviour* Message() {
    for (auto* p : engine.ActiveScene().FindComponents<ErrorPopupBehaviour>(true))
      if (p->gameObject().Name() == "InfoPopup" && p->IsOpened()) return p;
    return nullptr;
  }
  // Read from a new intro reply, so it is the server's own balance and not what the device has
  // stored.
  std::uint32_t ServerCoins() { return Intro().coins; }
  std::uint32_t MenuCoins() { return engine.ActiveScene().FindComponent<MenuPlayer>(true)->Coins(); }
  // Frames keep running while the reply is awaited, so the engine goes on handling the request's
  // callback.
  Response Ask(const std::function<void(Api::Callback)>& send) {
    return Redirar::Testing::AskWhileRunning([this] { Frames(1); }, send);
  }
  bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
    return Redirar::Testing::RunFramesUntil([this] { Frames(1); }, done, seconds);
  }
  void Frames(int n) {
    // Fixed steps make waits exact in game time: 60 frames are one second and 35 are about 0.58 s,
    // however fast the test machine is.
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }

  // Members are destroyed in reverse order, so the server and then the engine go before the
  // directory whose files they may still use.
  engine::test_support::TempDir dir_;
  engine::Engine engine;
  std::unique_ptr<ServerProcess> server_;
  std::string store_;
  std::int32_t user_ = 0;
  UserIntroResponseData firstIntro_;
  std::shared_ptr<Kestrix::TestStore> store;
  // Borrowed from the active scene and set by StartGame; they must not be used after another scene
  // has been loaded.
  MenuStateMachine* menu = nullptr;
  PopupsBehaviour* popups = nullptr;
  Kestrix::IAPManager* manager = nullptr;
  Kestrix::DailyBonusPopup* bonus = nullptr;
};

// Follows one purchase from the tile to the end and compares the four places that must agree
// afterwards: menu, wallet, server and the store's list of pending purchases.
TEST_F(ShopOnServer, APackIsBookedCreditedAndCompletedAtTheStore) {
  // The day's second intro: its balance already holds the bonus but it reports no bonus day.
  const UserIntroResponseData intro = Intro();
  StartGame(intro);
  OpenShop();
  EXPECT_EQ(menu->machine->CurrentStateName(), "Shop");
  // Every pack of the catalogue, priced by the store.
  for (const auto& [product, coins, price] :
       {std::tuple{"coins2000", "2" + kNbsp + "000", "1,99" + kNbsp + "€"}, std::tuple{"coins6000", "6" + kNbsp + "000", "4,99" + kNbsp + "€"},
        std::tuple{"coins15000", "15" + kNbsp + "000", "9,99" + kNbsp + "€"}, std::tuple{"coins45000", "45" + kNbsp + "000", "24,99" + kNbsp + "€"},
        std::tuple{"coins100000", "100" + kNbsp + "000", "49,99" + kNbsp + "€"}}) {
    engine::GameObject* tile = Pack(product);
    ASSERT_NE(tile, nullptr) << product;
    EXPECT_EQ(Text(tile, "Coins"), coins);
    EXPECT_EQ(Text(tile, "PriceBand/Price"), price);
  }
  EXPECT_TRUE(Pack("coins15000")->FindChild("Corner")->ActiveSelf());
  EXPECT_EQ(Text(Pack("coins15000"), "Corner/Text"), "hot");
  // The 2 000 pack does not remove the adverts, so its sticker stays hidden; the 6 000 pack bought
  // below does, and the profile's flag must change with it.
  EXPECT_FALSE(Pack("coins2000")->FindChild("NoAds")->ActiveSelf());

  const std::uint32_t before = ServerCoins();
  Pack("coins6000")->GetComponent<engine::Button>()->Press();
  // The booking goes over the network, so the message is the sign that the whole chain is through;
  // balances are compared only after it.
  ASSERT_TRUE(RunUntil([&] { return Message() != nullptr; }));
  EXPECT_EQ(Message()->message->text, "Thank you!\n6" + kNbsp + "000 coins were added to your balance.");
  EXPECT_EQ(MenuCoins(), intro.coins + 6000);
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), intro.coins + 6000);
  EXPECT_FALSE(GameSettings::GetInstance().Profile().showAdverts);
  EXPECT_EQ(ServerCoins(), before + 6000);
  // A purchase stays pending at the store until it is completed, so an empty list shows that the
  // booking was followed by the completion.
  EXPECT_TRUE(store->PendingPurchases().empty());
}

// The server's total must replace the local one, not be added to. With 100 coins on the server the
// device claims 800; after a 2 000 pack both must show 2 100, where adding locally would give 2
// 800.
TEST_F(ShopOnServer, APackLeavesTheServersBalanceInEveryScreenWhateverTheDeviceBelieved) {
  const UserIntroResponseData intro = Intro();
  StartGame(intro);
  // This device believes in 700 coins the server never paid.
  GameSettings::GetInstance().Wallet()->SetCoins(intro.coins + 700);
  OpenShop();
  Pack("coins2000")->GetComponent<engine::Button>()->Press();
  ASSERT_TRUE(RunUntil([&] { return Message() != nullptr; }));
  const std::uint32_t server = ServerCoins();
  EXPECT_EQ(server, intro.coins + 2000);
  EXPECT_EQ(GameSettings::GetInstance().Wallet()->GetCoins(), server) << "not the " << intro.coins + 2700 << " adding gives";
  EXPECT_EQ(MenuCoins(), server);
  EXPECT_EQ(Text(engine.ActiveScene().Find("MainMenuCanvas/Header/PlayerCard"), "Coins"),
            Player::Currency(server, 10000).ToString());
  // The next scene's player holds the same coins, and so does the stored profile.
  engine.LoadScene(kMainMenuScene);
  Frames(2);
  EXPECT_EQ(MenuCoins(), server);
  // Drops the profile held in memory, so the next line has to read the saved one.
  GameSettings::GetInstance().ForgetProfile();
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), server);
}

// The store takes the payment while the server is down, so the purchase must survive in the
// store's file and be credited exactly once after the restart.
TEST_F(ShopOnServer, APurchaseWhoseBookingWasInterruptedIsBookedOnceAtTheNextStart) {
  const UserIntroResponseData intro = Intro();
  StartGame(intro);
  OpenShop();
  const std::uint32_t before = ServerCoins();
  // Killed before the button is pressed: payment at the test store needs no server, but the
  // booking that follows does.
  server_->Kill();
  Pack("coins2000")->GetComponent<engine::Button>()->Press();
  ASSERT_TRUE(RunUntil([&] { return popups->confirm->IsOpened(); }));
  EXPECT_EQ(popups->confirm->question->text,
            "Your purchase could not be booked yet.\nThe store keeps it and it is booked at the next start.\nQuit the game now?");
  // Declining to quit keeps the game running, so the state of the unbooked purchase can be
  // examined in the same run.
  popups->confirm->decline->Press();
  // Nothing is credited on the strength of the payment alone; the menu waits for the server's
  // booking.
  EXPECT_EQ(MenuCoins(), intro.coins);
  ASSERT_EQ(store->PendingPurchases().size(), 1u);
  // The store holds the paid pack: the same one cannot be bought twice meanwhile.
  Pack("coins2000")->GetComponent<engine::Button>()->Press();
  ASSERT_TRUE(RunUntil([&] { return Message() != nullptr; }));
  EXPECT_EQ(Message()->message->text,
            "Purchase of this product is already being processed by Google Store, please try to restart the game.");
  Message()->Close();

  // The next start, with the server back: the store offers the purchase again.
  server_->Restart();
  // The new store is in place before the menu loads, so the menu's purchase manager meets the
  // pending purchase from the start.
  UseStore(TestSecrets::kStoreKey);
  // Read before the pending purchase is booked, so this balance lacks the 2 000 coins and the menu
  // is later expected to show next.coins + 2000.
  const UserIntroResponseData next = Intro();
  StartGame(next);
  ASSERT_TRUE(RunUntil([&] { return store->PendingPurchases().empty() && Message() != nullptr; }));
  EXPECT_EQ(Message()->message->text, "Thank you!\n2" + kNbsp + "000 coins were added to your balance.");
  EXPECT_EQ(MenuCoins(), next.coins + 2000);
  // Unlike the 6 000 pack, this one leaves the adverts on.
  EXPECT_TRUE(GameSettings::GetInstance().Profile().showAdverts);
  EXPECT_EQ(ServerCoins(), before + 2000);
}

// Here the server has already booked the purchase when the game tries again. The retry must still
// end with the thanks and the completion at the store, but must not raise the balance a second
// time.
TEST_F(ShopOnServer, ABookingRetriedAfterItsReplyWasLostCreditsNothingMore) {
  StartGame(Intro());
  OpenShop();
  const std::uint32_t before = ServerCoins();
  server_->Kill();
  Pack("coins15000")->GetComponent<engine::Button>()->Press();
  ASSERT_TRUE(RunUntil([&] { return popups->confirm->IsOpened(); }));
  popups->confirm->decline->Press();
  ASSERT_EQ(store->PendingPurchases().size(), 1u);
  // The first booking reached the server after all; only its reply was lost.
  server_->Restart();
  // A copy, because the store it comes from is replaced further down while the values are still
  // needed.
  const Kestrix::TestStore::Pending paid = store->PendingPurchases().front();
  std::ifstream in(dir_ / "test-store.json");
  // The next store knows the purchase only from this file, so the file must name the same
  // transaction as the one booked by hand below.
  ASSERT_EQ(nlohmann::json::parse(in)["pending"][0]["transactionId"], paid.transactionId);
  // The ordered variant of the JSON type keeps the keys as written here, where the plain one would
  // sort them.
  const std::string payload = nlohmann::ordered_json{{"packageName", TestSecrets::kPackage},
                                                     {"productId", paid.productId},
                                                     {"purchaseTime", paid.purchaseTime},
                                                     {"purchaseState", 0},
                                                     {"purchaseToken", paid.token}}
                                  .dump();
  ASSERT_EQ(Ask([&](auto cb) { Api::GetInstance().PurchaseCoins(paid.productId, 15000, paid.transactionId, payload, cb); }).code,
            201);

  UseStore(TestSecrets::kStoreKey);
  const UserIntroResponseData next = Intro();
  // Unlike in the test above, the 15 000 coins are already in this balance, so the menu is
  // expected to end at next.coins with nothing added.
  ASSERT_EQ(next.coins, before + 15000);
  StartGame(next);
  ASSERT_TRUE(RunUntil([&] { return store->PendingPurchases().empty() && Message() != nullptr; }));
  EXPECT_EQ(Message()->message->text, "Thank you!\n15" + kNbsp + "000 coins were added to your balance.");
  EXPECT_EQ(MenuCoins(), next.coins);
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), next.coins);
  EXPECT_EQ(ServerCoins(), before + 15000);
}

// A refusal must leave menu, wallet, adverts and server balance untouched, and the player must be
// told the reason.
TEST_F(ShopOnServer, APurchaseTheServerRefusesCreditsNothingAndSaysWhy) {
  // Replaces the store made in SetUp with one whose key differs from the server's, so the
  // signature check fails.
  UseStore("not-the-servers-key");
  const UserIntroResponseData intro = Intro();
  StartGame(intro);
  OpenShop();
  Pack("coins6000")->GetComponent<engine::Button>()->Press();
  ASSERT_TRUE(RunUntil([&] { return Message() != nullptr; }));
  EXPECT_EQ(Message()->message->text,
            "The store could not confirm this purchase,\nso no coins were added.\n(purchase signature does not match)");
  EXPECT_EQ(MenuCoins(), intro.coins);
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), intro.coins);
  EXPECT_TRUE(GameSettings::GetInstance().Profile().showAdverts);
  EXPECT_EQ(ServerCoins(), intro.coins);
  // A refused purchase is not completed, so the store still lists it.
  EXPECT_EQ(store->PendingPurchases().size(), 1u);
}

TEST_F(ShopOnServer, WithoutItsKeyTheStoreIsUnavailableAndTheShopSaysSo) {
  UseStore("");
  StartGame(Intro());
  // OpenShop is not used, since it waits for a tile and none appears here.
  bonus->Close();
  menu->EnterShop();
  engine::GameObject* content = engine.ActiveScene().Find("MainMenuCanvas/Content");
  engine::GameObject* unavailable = content->FindChild("Shop/Unavailable");
  ASSERT_TRUE(RunUntil([&] { return unavailable->ActiveInHierarchy(); }));
  // ShowLoading shows either the loading indicator or the unavailable notice, so the first must be
  // hidden once the second is up.
  EXPECT_FALSE(content->FindChild("Shop/Loading")->ActiveInHierarchy());
  EXPECT_EQ(Pack("coins2000"), nullptr);
}

// Covers the popup's delay, the coins held back until it closes, its absence later the same day,
// and the marking of the days of a streak.
TEST_F(ShopOnServer, TheDailyBonusShowsItsDayOncePerDayAndItsCoinsRollInAfterItCloses) {
  // SetUp's intro was the account's first of the day: day 1, already in the balance.
  ASSERT_EQ(firstIntro_.daily_bonus_count, 1);
  const std::uint32_t reward = firstIntro_.daily_bonus_value;
  ASSERT_GT(reward, 0u);
  // This launch measured the frame rate: its preset comes first (a fast device needs no
  // popup) and the bonus half a second later.
  GameSettings::GetInstance().performanceFps = 60;
  StartGame(firstIntro_);
  EXPECT_FALSE(bonus->IsOpened());
  // With the 3 frames of StartGame this makes 38 frames, about 0.63 s, just past the half second
  // the popup waits.
  Frames(35);
  ASSERT_TRUE(bonus->IsOpened());
  EXPECT_EQ(Text(&bonus->gameObject(), "Streak"), "Day 1 in a row: " + TrackPrice(reward).ToString() + " coins today");
  EXPECT_EQ(Text(&bonus->gameObject(), "Days/Day1/Background/Header/Title"), "Today");
  EXPECT_EQ(Text(&bonus->gameObject(), "Days/Day2/Background/Header/Title"), "Day 2");
  EXPECT_EQ(Text(&bonus->gameObject(), "Days/Day5/Background/Footer/Reward"),
            TrackPrice(firstIntro_.daily_bonus_config.day_5).ToString());
  // The coins arrive a moment after the popup closes.
  EXPECT_EQ(MenuCoins(), firstIntro_.coins - reward);
  bonus->Close();
  // Five frames are about 0.08 s, too short for the coins to roll in; the further 60 add a full
  // second.
  Frames(5);
  EXPECT_EQ(MenuCoins(), firstIntro_.coins - reward);
  Frames(60);
  EXPECT_EQ(MenuCoins(), firstIntro_.coins);
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), firstIntro_.coins);
  // Back in the menu later in the run: no popup.
  engine.LoadScene(kMainMenuScene);
  Frames(3);
  // Looked up anew, because the bonus pointer still names the popup of the scene just replaced.
  EXPECT_FALSE(engine.ActiveScene().FindComponent<Kestrix::DailyBonusPopup>(true)->IsOpened());
  // A relaunch the same day: the server pays nothing more and the menu shows nothing.
  const UserIntroResponseData again = Intro();
  EXPECT_EQ(again.daily_bonus_count, 0);
  EXPECT_EQ(again.coins, firstIntro_.coins);
  StartGame(again);
  EXPECT_FALSE(bonus->IsOpened());

  // Later days of the streak: days before today collected, today marked, the rest to come.
  const std::vector<std::uint32_t> days{100, 200, 300, 400, 500};
  // Five tiles show any length of streak. On day 3 two days are collected and two are to come; on
  // day 7, beyond the last tile, the fifth stands for today and the four before it count as
  // collected.
  for (const auto& [today, titles] : {std::pair<std::uint16_t, std::vector<std::string>>{
                                          3, {"✓ Collected", "✓ Collected", "Today", "Day 4", "Day 5"}},
                                      {7, {"✓ Collected", "✓ Collected", "✓ Collected", "✓ Collected", "Today"}}}) {
    bonus->SetToday(today, days);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(Text(&bonus->gameObject(), "Days/Day" + std::to_string(i + 1) + "/Background/Header/Title"), titles[i])
          << today << " " << i;
  }
}

// The sales' clock, moved by hand.
struct Clock {
  // The function keeps a pointer to this object, so a Clock must stay where it was made for as
  // long as the sales may ask the time.
  Clock() {
    Kestrix::Sales::SetClock([this] { return now; });
  }
  // A fixed start, so sale time stands still until a test adds to it.
  std::uint64_t now = 1'800'000'000;
};

// Takes one sale from its tile through the purchase to the record kept for the next run. The sale
// and the shortfall are set before the menu starts, so the shop's first build must already show
// them.
TEST_F(ShopOnServer, APackOnSaleTakesTheSaleTileAndBuyingItEndsTheSale) {
  Clock clock;
  Kestrix::Sales& sales = Kestrix::Sales::GetInstance();
  sales.SetSale(6000, 3600, clock.now - 10, Kestrix::SaleType::Custom);
  // Smaller than the pack on sale, so buying the 6 000 coins covers it completely.
  sales.SetInsufficientFunds(3000, clock.now - 700);
  const UserIntroResponseData intro = Intro();
  StartGame(intro);
  OpenShop();
  ASSERT_TRUE(RunUntil([&] { return Pack("coins6000_sale") != nullptr; }));
  engine::GameObject* tile = Pack("coins6000_sale");
  // The 2 000 pack steps aside for a 6 000 sale.
  EXPECT_EQ(Pack("coins2000"), nullptr);
  // The pack itself is still there, but its tile is named after the sale product.
  EXPECT_EQ(Pack("coins6000"), nullptr);
  EXPECT_NE(Pack("coins15000"), nullptr);
  EXPECT_EQ(Text(tile, "PriceBand/Price"), "2,99" + kNbsp + "€");
  EXPECT_EQ(Text(tile, "OriginalPrice"), "4,99" + kNbsp + "€");
  EXPECT_EQ(Text(tile, "Corner/Text"), "sale");
  // The countdown sends its text at physics steps, so frames must run before the label is read.
  // 3590 s are 59 min 50 s.
  Frames(2);
  // Counted down in game time from the 3 590 s left.
  EXPECT_EQ(Text(tile, "Timeout").rfind("ends in 59min ", 0), 0u) << Text(tile, "Timeout");

  tile->GetComponent<engine::Button>()->Press();
  ASSERT_TRUE(RunUntil([&] { return Message() != nullptr; }));
  EXPECT_EQ(Message()->message->text, "Thank you!\n6" + kNbsp + "000 coins were added to your balance.");
  EXPECT_EQ(MenuCoins(), intro.coins + 6000);
  // What was bought covers the shortfall, and the sale is over.
  EXPECT_EQ(sales.GetInsufficientFunds().amount, 0u);
  EXPECT_EQ(sales.GetInsufficientFunds().timestamp, 0u);
  EXPECT_EQ(sales.GetRemainingTime(), 0);
  // The shop rebuilds itself on the sale's end event, which brings back the 2 000 pack and the
  // regular 6 000 tile.
  ASSERT_TRUE(RunUntil([&] { return Pack("coins2000") != nullptr; }));
  EXPECT_NE(Pack("coins6000"), nullptr);
  EXPECT_EQ(Pack("coins6000_sale"), nullptr);
  // Kept for the next run.
  const auto stored = GameSettings::GetInstance().loadFromJson<Kestrix::SaleOffer>("sales");
  ASSERT_TRUE(stored);
  // Buying cuts the sale's duration down to the time it had run. It began 10 s before the
  // hand-held clock's present time, which has not moved, so 10 is stored instead of 3600.
  EXPECT_EQ(stored->sale.duration, 10u);
  EXPECT_EQ(stored->funds.amount, 0u);
}

// Runs a shortfall through recording, waiting, offer and cooldown for both settings of the
// next-tier chance, then buys a sale from the popup and checks what was reported to analytics.
TEST_F(ShopOnServer, AShortfallBecomesACustomSaleOfThePackThatCoversItOnceItsWaitIsOver) {
  Clock clock;
  Kestrix::Sales& sales = Kestrix::Sales::GetInstance();
  // A sale of an earlier run, over long ago: announced in this run, reported no more.
  sales.SetSale(6000, 3600, clock.now - 90'000, Kestrix::SaleType::Random);
  Tracking::JsonLinesAnalytics analytics(dir_ / "analytics.jsonl");
  sales.gameObject().AddComponent<Kestrix::SalesTracker>(&analytics);
  StartGame(Intro());
  OpenShop();
  SalePopupBehaviour* popup = engine.ActiveScene().FindComponent<SalePopupBehaviour>(true);
  SaleOfferBehaviour* offer = engine.ActiveScene().FindComponent<SaleOfferBehaviour>(true);
  struct Case {
    float nextTierChance;
    std::string title, price, original, percentage;
  };
  // 3 000 missing coins need the 6 000 pack, as 2 000 would not cover them. With a chance of 1 the
  // sale moves up one pack to 15 000. Both price pairs round to 40%.
  for (const Case& c : {Case{0, "6" + kNbsp + "000 pack", "2,99" + kNbsp + "€", "4,99" + kNbsp + "€", "40%"},
                        Case{1, "15" + kNbsp + "000 pack", "5,99" + kNbsp + "€", "9,99" + kNbsp + "€", "40%"}}) {
    sales.SetNextTierChance(c.nextTierChance);
    // The last sale's cooldown is long over.
    sales.SetSale(6000, 3600, clock.now - 3600 - 1800 - 1, Kestrix::SaleType::Random);
    sales.SetInsufficientFundsNow(3000);
    ASSERT_EQ(sales.GetInsufficientFunds().amount, 3000u);
    clock.now += 600;
    // At exactly 600 s the shortfall is not yet due; the sale needs one second more.
    EXPECT_FALSE(offer->Offer());
    clock.now += 1;
    ASSERT_TRUE(offer->Offer());
    Frames(3);  // the sale's begin is announced at the next physics step
    EXPECT_TRUE(popup->IsOpened());
    EXPECT_EQ(popup->title->text, c.title);
    EXPECT_EQ(popup->salePrice->text, c.price);
    EXPECT_EQ(popup->originalPrice->text, c.original);
    EXPECT_EQ(popup->percentage->text, c.percentage);
    EXPECT_TRUE(sales.IsCustomSale());
    // Generating the sale uses the shortfall up, so it cannot lead to a second one.
    EXPECT_EQ(sales.GetInsufficientFunds().amount, 0u);
    EXPECT_EQ(sales.GetActiveSale().duration, 3600u);
    // While it runs and for the cooldown after it, a shortfall prepares nothing.
    clock.now += 3600 + 1800;
    sales.SetInsufficientFundsNow(500);
    EXPECT_EQ(sales.GetInsufficientFunds().amount, 0u);
    popup->Close();
  }
  // Bought from the popup: the sale product at its sale price.
  clock.now += 10'000;
  sales.SetNextTierChance(0);
  sales.SetInsufficientFundsNow(12000);
  clock.now += 601;
  ASSERT_TRUE(offer->Offer());
  EXPECT_EQ(popup->id, "coins15000_sale");
  // Taken just before the purchase, so the difference is this pack alone.
  const std::uint32_t before = ServerCoins();
  popup->Buy();
  EXPECT_FALSE(popup->IsOpened());
  ASSERT_TRUE(RunUntil([&] { return Message() != nullptr; }));
  EXPECT_EQ(ServerCoins(), before + 15000);
  EXPECT_EQ(sales.GetRemainingTime(), 0);
  Frames(2);
  std::vector<std::string> reports;
  std::ifstream lines(dir_ / "analytics.jsonl");
  for (std::string line; std::getline(lines, line);) {
    const auto event = nlohmann::json::parse(line);
    // The file holds one JSON event per line, and events of other kinds are passed over.
    if (event["event"] == "sale")
      reports.push_back(event["parameters"]["type"].get<std::string>() + " " +
                        event["parameters"]["action"].get<std::string>() + " " +
                        std::to_string(event["parameters"]["amount"].get<int>()));
  }
  // Three sales generated by offers and one purchase, in order. The sales set directly with
  // SetSale add no lines.
  EXPECT_EQ(reports, (std::vector<std::string>{"custom generated 6000", "custom generated 15000",
                                               "custom generated 15000", "custom bought 15000"}));
}

// An offer needs both a race since the last look and the span since the last offer; the test
// withholds one of them at a time.
TEST_F(ShopOnServer, TheSpecialOfferFollowsARaceAtMostOncePerSpanAndNeverRepeatsItself) {
  StartGame(Intro());
  OpenShop();
  SpecialOfferBehaviour* special = engine.ActiveScene().FindComponent<SpecialOfferBehaviour>(true);
  SpecialOfferPopupBehaviour* popup = engine.ActiveScene().FindComponent<SpecialOfferPopupBehaviour>(true);
  auto& session = Kestrix::Saves::Session::GetInstance();
  // No race since the last look: nothing.
  session.specialOfferGameTime = false;
  EXPECT_FALSE(special->Offer());
  std::string last;
  // Only two packs are offered, so never repeating means alternating; six rounds give a repeat
  // several chances to show.
  for (int shown = 0; shown < 6; ++shown) {
    session.specialOfferGameTime = true;
    ASSERT_TRUE(special->Offer()) << shown;
    EXPECT_NE(popup->id, last);
    last = popup->id;
    EXPECT_EQ(popup->title->text, (last == "coins15000_sale" ? "15" : "45") + kNbsp + "000 pack");
    // Making the offer uses up the race, so the test must set the flag again for each further
    // attempt.
    EXPECT_FALSE(session.specialOfferGameTime);
    EXPECT_EQ(special->prefs->GetString(SpecialOfferBehaviour::lastOfferKey, ""), last);
    popup->Close();
    // Within the span, another race brings nothing.
    session.specialOfferGameTime = true;
    EXPECT_FALSE(special->Offer());
    // Moves the time of the last offer far into the past, which ends the span without waiting and
    // lets the next round succeed.
    special->prefs->SetString(SpecialOfferBehaviour::lastOpenedKey, "2020-01-01 00:00:00");
  }
  // Its buy button buys the cheaper twin.
  const std::uint32_t before = ServerCoins();
  session.specialOfferGameTime = true;
  ASSERT_TRUE(special->Offer());
  // Which pack comes up is not fixed, so its id is copied before buying and decides the amount
  // expected on the server.
  const std::string bought = popup->id;
  popup->Buy();
  ASSERT_TRUE(RunUntil([&] { return Message() != nullptr; }));
  EXPECT_EQ(ServerCoins(), before + (bought == "coins15000_sale" ? 15000u : 45000u));
}

}  // namespace
}  // namespace Redirar
