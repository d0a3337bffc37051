// House promotions and the desktop's rewarded video against the real redirar-server:
// fetched once the player is known, held back by their start delay, shown with the
// close button after their viewing time, reported, and followed by the next one.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "api/api.h"
#include "api/date_time.h"
#include "api/player_records.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "model/session.h"
#include "server/testing/server_process.h"
#include "services/advert_manager.h"
#include "services/house_network.h"
#include "services/promo_manager.h"

namespace Kestrix::Adverts {
namespace {

namespace fs = std::filesystem;
using Redirar::Server::Testing::ServerProcess;

// What the tests of the suite share: one server on one database, and the ids of the three
// promotions added to it.
struct Promos {
  std::string storeUrl;
  std::unique_ptr<ServerProcess> server;
  std::uint32_t cup = 0, quiet = 0, broken = 0;
};
Promos* promos = nullptr;

// Adds a promotion through the server's admin command and returns its id, or 0 when the output
// names none. The store's URL must be set first. It uses EXPECT because ASSERT works only in
// functions that return nothing.
std::uint32_t AddPromo(std::vector<std::string> args) {
  args.insert(args.begin(), {"admin", "--store", promos->storeUrl, "--content", engine::ContentDirectory().string(),
                             "promo-add"});
  std::string out;
  EXPECT_EQ(Redirar::Server::Testing::RunCommand(REDIRAR_SERVER_BINARY, args, &out), 0) << out;
  const auto id = out.find("\"promo\":");
  // The marker is 8 characters long, so the number starts right after it; stoul stops at the first
  // character that is no digit, so "promo":7} gives 7.
  return id == std::string::npos ? 0 : static_cast<std::uint32_t>(std::stoul(out.substr(id + 8)));
}

class HouseAdverts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    promos = new Promos;
    const auto& secrets = Redirar::Server::Testing::Secrets();
    // The port number only serves to give the database file a name of its own.
    promos->storeUrl =
        "sqlite:" + (secrets.dir / ("promos-" + std::to_string(Redirar::Server::Testing::FreePort()) + ".db")).string();
    promos->server = std::make_unique<ServerProcess>(REDIRAR_SERVER_BINARY, promos->storeUrl,
                                                     engine::ContentDirectory().string());
    const std::string picture = (engine::ContentDirectory() / "Trophies" / "bronze.png").string();
    // Seen least first, oldest first: every new player meets them in this order.
    promos->cup = AddPromo({"--title", "Cup", "--body", "Race now", "--target", "https://example.org/cup", "--image",
                            picture, "--duration-ms", "2000", "--after-ms", "30000"});
    // Empty texts, so that the first test can check that no title or description shows, and no
    // start delay.
    promos->quiet = AddPromo({"--title", "", "--body", "", "--target", "https://example.org/q", "--image", picture,
                              "--duration-ms", "1000", "--after-ms", "0"});
    const fs::path notAPicture = secrets.dir / "not-a-picture.png";
    // The PNG signature followed by plain text: promo-add takes the file, and the failure comes
    // when the game loads the picture.
    std::ofstream(notAPicture, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << "pixels";
    promos->broken = AddPromo({"--title", "Broken", "--body", "x", "--target", "x", "--image", notAPicture.string(),
                               "--after-ms", "0"});
  }
  static void TearDownTestSuite() {
    delete promos;
    promos = nullptr;
  }

  // Creates a new player for each test, so promotions seen in an earlier test do not change the
  // order in this one. A failed ASSERT here keeps the test's body from running.
  void SetUp() override {
    Redirar::ApiSettings settings;
    settings.server = {"https://127.0.0.1", static_cast<std::uint32_t>(promos->server->port()), "test"};
    settings.User = "game";
    settings.Password = Redirar::Server::Testing::TestSecrets::kPassword;
    settings.CaFile = Redirar::Server::Testing::Secrets().cert.string();
    api = &Redirar::Api::GetInstance();
    api->Configure(settings);
    // Static, because the fixture is built anew for each test while the players stay in the shared
    // database: the names run Promo1, Promo2 and so on.
    static int players = 0;
    const std::string n = std::to_string(++players);
    Redirar::Response made = Ask([&](auto cb) {
      api->CreateDeviceUser("promo-device-" + n + "-" + std::to_string(promos->server->port()), "Promo" + n, 1, {1},
                            cb);
    });
    ASSERT_EQ(made.code, 201) << made.body;
    const auto player = Redirar::Json::Read<Redirar::CreateUserResponseData>(made.body);
    ASSERT_TRUE(player);
    Kestrix::Saves::Session::GetInstance().SetPlayerKey(player->key);
    ASSERT_EQ(Ask([&](auto cb) { api->UserIntro(player->id, Redirar::LocalDateTimeNow(), cb); }).code, 200);
  }

  // Turns a callback request into a plain call by pumping the API until the reply is in. It gives
  // up after 500 rounds of up to 20 ms, about ten seconds, and then returns an untouched Response.
  Redirar::Response Ask(const std::function<void(Redirar::Api::Callback)>& send) {
    Redirar::Response reply;
    bool done = false;
    send([&](const Redirar::Response& r) {
      reply = r;
      done = true;
    });
    for (int i = 0; i < 500 && !done; ++i) {
      api->Pump();
      if (!done) api->Wait(std::chrono::milliseconds(20));
    }
    return reply;
  }
  // Real seconds pass as frames; the server's replies arrive in between.
  void Seconds(float seconds) {
    // Time moves only by the frame's length, with no sleeping: 1.8 is about eighteen frames.
    // Adding 0.1f rounds, so the count can be off by one frame, and the tests keep clear of exact
    // limits.
    for (float t = 0; t < seconds; t += 0.1f) engine.Frame(0.1f);
  }
  // Waits for something the server must answer, for at most 20 real seconds. The frames are a
  // thousandth of a second long, so the game's own timers hardly move meanwhile: a hundred of them
  // add 0.1 seconds.
  bool FramesUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine.Frame(0.001f);
      // Sleeps only while a request is out; otherwise the frames run on without a pause.
      if (api->InFlight() > 0) api->Wait(std::chrono::milliseconds(10));
    }
    return true;
  }
  // The advert manager with a player past the tutorial and a one-second wait.
  AdvertManager& Adverts() {
    auto& ads = AdvertManager::GetInstance();
    ads.interstitialTimeout = 1;
    ads.RegisterPlayer({[] { return true; }, [] { return true; }});
    InstallHouseAdverts();
    return ads;
  }

  // GoogleTest builds a new fixture for each test, so each test runs on an Engine of its own.
  engine::Engine engine;
  Redirar::Api* api = nullptr;
};

TEST_F(HouseAdverts, APromotionWaitsItsDelayShowsItsPictureClosesAfterItsTimeAndTheNextFollows) {
  auto& manager = PromoManager::GetInstance();
  ASSERT_TRUE(FramesUntil([&] { return manager.isInitialized; }));
  ASSERT_TRUE(manager.promo.config);
  EXPECT_EQ(manager.promo.config->id, promos->cup);
  EXPECT_EQ(manager.promo.config->description, "Race now");
  EXPECT_FLOAT_EQ(manager.promo.config->duration, 2);

  engine.time().timeScale = 0;  // a paused race still counts the start delay down
  // Just short of the promotion's 30 seconds of delay; the 1.5 seconds after it bring the total to
  // 30.5.
  Seconds(29);
  EXPECT_FALSE(manager.HasPendingPromo());
  Seconds(1.5f);
  EXPECT_TRUE(manager.HasPendingPromo());
  // Back to 1 before the promotion is shown, so that the 0 checked below comes from showing it and
  // the later 1 from closing it.
  engine.time().timeScale = 1;

  auto& ads = Adverts();
  ads.StartWaiting();
  ASSERT_TRUE(FramesUntil([&] { return ads.isReady; })) << "the promotion's picture was not loaded";
  ASSERT_TRUE(manager.promo.config->background);
  EXPECT_EQ(manager.promo.config->background->width, 256);  // the bronze trophy as shipped
  EXPECT_TRUE(manager.promo.TitleVisible());

  // A counter and not a flag, so a callback that ran twice would be noticed.
  int closed = 0;
  ads.ShowInterstitial([&] { ++closed; });
  EXPECT_EQ(manager.promo.state, PromoState::Appearing);
  EXPECT_EQ(engine.time().timeScale, 0) << "the game stands still behind the promotion";
  manager.promo.Click();
  EXPECT_EQ(manager.promo.state, PromoState::Appearing) << "a tap during the fade-in does nothing";
  Seconds(0.5f);
  EXPECT_EQ(manager.promo.state, PromoState::Waiting);
  // Together with the half second above, 2.3 seconds have run since the promotion was shown,
  // fade-in included, and the button is still hidden. The next 0.3 make it 2.6, past the two
  // seconds of viewing.
  Seconds(1.8f);
  EXPECT_FALSE(manager.promo.CloseVisible());
  manager.promo.Close();
  EXPECT_EQ(closed, 0) << "no closing before the close button shows";
  Seconds(0.3f);
  EXPECT_TRUE(manager.promo.CloseVisible());
  manager.promo.Close();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(engine.time().timeScale, 1);

  // The view was recorded: the server now offers the promotion this player has not seen.
  ASSERT_TRUE(FramesUntil([&] { return manager.promo.config.has_value() && !manager.isPromoLoading; }));
  EXPECT_EQ(manager.promo.config->id, promos->quiet);
  EXPECT_FALSE(manager.promo.TitleVisible());
  EXPECT_FALSE(manager.promo.DescriptionVisible());
}

TEST_F(HouseAdverts, ATappedPromotionOpensItsTargetAndIsClosedWhenThePlayerComesBack) {
  auto& manager = PromoManager::GetInstance();
  std::vector<std::string> opened;
  // Records the address instead of opening a browser.
  manager.promo.openUrl = [&](const std::string& url) { opened.push_back(url); };
  ASSERT_TRUE(FramesUntil([&] { return manager.isInitialized; }));
  // Drops the 30 second start delay, which the first test already covers.
  manager.promo.config->after = 0;
  auto& ads = Adverts();
  ads.StartWaiting();
  ASSERT_TRUE(FramesUntil([&] { return ads.isReady; }));
  int closed = 0;
  ads.ShowInterstitial([&] { ++closed; });
  // Gets past the fade-in, during which the tap would be ignored.
  Seconds(0.5f);
  manager.promo.Click();
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/cup"});
  EXPECT_TRUE(manager.isPromoClicked);
  EXPECT_TRUE(manager.promo.CloseVisible()) << "a player back from the target can close it at once";
  engine::ApplicationPause().Invoke(true);  // the browser takes the window's focus
  EXPECT_EQ(closed, 0);
  // Only the return to the game closes the promotion; losing the focus, checked above, must leave
  // it open.
  engine::ApplicationPause().Invoke(false);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(manager.promo.state, PromoState::Closed);
  ASSERT_TRUE(FramesUntil([&] { return manager.promo.config.has_value() && !manager.isPromoLoading; }));
  EXPECT_EQ(manager.promo.config->id, promos->quiet);
}

TEST_F(HouseAdverts, APictureThatIsNoPictureFailsTheLoadAndTheWaitingStartsAgain) {
  // With the other two seen once, the broken promotion is the least seen and comes first. The
  // views are reported before the manager is asked for, so its first fetch already takes them into
  // account.
  for (std::uint32_t seen : {promos->cup, promos->quiet})
    ASSERT_EQ(Ask([&](auto cb) { api->PromoView(static_cast<std::int32_t>(seen), false, cb); }).code, 200);
  auto& manager = PromoManager::GetInstance();
  ASSERT_TRUE(FramesUntil([&] { return manager.isInitialized; }));
  ASSERT_EQ(manager.promo.config->id, promos->broken);
  auto& ads = Adverts();
  ads.StartWaiting();
  // Runs past the one-second wait so that loading has begun; before that the state is not Loading
  // either, and the next check would pass at once without testing anything.
  Seconds(1.1f);
  ASSERT_TRUE(FramesUntil([&] { return manager.promo.state != PromoState::Loading; }));
  EXPECT_EQ(manager.promo.state, PromoState::Empty);
  // A failed load goes back to waiting and does not leave the manager stuck or ready with nothing
  // to show.
  EXPECT_TRUE(ads.isWaiting);
  EXPECT_FALSE(ads.isReady);
  int closed = 0;
  ads.ShowInterstitial([&] { ++closed; });
  EXPECT_EQ(closed, 1) << "the caller goes on without an advert";
}

// Writes down the listener calls as texts in the order they come, so one comparison checks both
// which calls were made and their order. RefreshInterface is left out so that it cannot disturb
// the lists.
class Viewer : public RewardedVideoListener {
 public:
  void AdLoaded() override { events.push_back("loaded"); }
  void AdClosed() override { events.push_back("closed"); }
  void AdRewarded(const std::string& reward, double) override { events.push_back("rewarded " + reward); }
  void AdFailedToLoad() override { events.push_back("failed"); }
  void RefreshInterface() override {}
  std::vector<std::string> events;
};

TEST_F(HouseAdverts, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  auto& ads = Adverts();
  Viewer viewer;
  // The manager gets a pointer to a local object, which is why the listener is removed at the end
  // of the test.
  ads.AddVideoListener(&viewer);
  auto& video = HouseNetwork::GetInstance().video;
  video.LoadAd();
  ASSERT_TRUE(FramesUntil([&] { return video.IsReady(); }));
  EXPECT_EQ(video.Shown()->id, promos->cup);
  video.Show();
  EXPECT_EQ(video.SecondsLeft(), 10) << "a two-second promotion still plays the minimum length";
  // Four of the ten seconds, so six are left and closing now is too early for the reward.
  Seconds(4);
  EXPECT_EQ(video.SecondsLeft(), 6);
  video.Close();
  EXPECT_EQ(viewer.events, (std::vector<std::string>{"loaded", "closed"})) << "closed early: nothing earned";

  // Emptied so that the second showing is compared on its own.
  viewer.events.clear();
  video.LoadAd();
  ASSERT_TRUE(FramesUntil([&] { return video.IsReady(); }));
  video.Show();
  // Half a second short of the end, so nothing but the load has been heard. One more second makes
  // 10.5, and the video then pays and closes by itself, without a call to Close.
  Seconds(9.5f);
  EXPECT_EQ(viewer.events, std::vector<std::string>{"loaded"});
  Seconds(1);
  EXPECT_EQ(viewer.events, (std::vector<std::string>{"loaded", "rewarded video", "closed"}));
  EXPECT_FALSE(video.Playing());
  ads.RemoveVideoListener();
}

}  // namespace
}  // namespace Kestrix::Adverts
