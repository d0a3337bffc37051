// The advert manager with a scripted network: pacing in real time, who gets no adverts,
// the null interstitial, the one close action, and where rewarded-video events go.
#include "services/advert_manager.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace Kestrix::Adverts {
namespace {

// A network whose interstitial loads (or fails) when told to and closes when the test says.
class ScriptedInterstitial : public Interstitial {
 public:
  // Raises its event before returning, so the manager's handler runs inside its own LoadAd call.
  // This is how the tests cover a load that fails at once.
  void LoadAd() override {
    ++loads;
    if (failLoads) {
      OnAdFailedToLoad();
    } else {
      loaded = true;
      OnAdLoaded();
    }
  }
  // Does nothing unless loaded, so a test that sees shown knows that a load came first. The advert
  // stays open until CloseIt.
  void Show() override {
    if (!loaded) return;
    loaded = false;
    shown = true;
    OnAdOpened();
  }
  bool IsReady() const override { return loaded; }
  // Raises the close event even when nothing is shown, which lets a test close the same advert
  // twice.
  void CloseIt() {
    shown = false;
    OnAdClosed();
  }
  int loads = 0;
  bool loaded = false, shown = false, failLoads = false;
};

// Does nothing by itself; the tests raise its events directly.
class ScriptedVideo : public RewardedVideo {
 public:
  void LoadAd() override {}
  void Show() override {}
  bool IsReady() const override { return true; }
};

class ScriptedNetwork : public Provider {
 public:
  Interstitial& GetInterstitial() override { return interstitial; }
  RewardedVideo& GetRewardedVideo() override { return video; }
  ScriptedInterstitial interstitial;
  ScriptedVideo video;
};

// The pending flag and the advert are independent, so a test decides when a promotion is due.
class ScriptedPromotions : public PromotionSource {
 public:
  bool HasPendingPromo() const override { return pending; }
  Interstitial& PromoInterstitial() override { return promo; }
  bool pending = false;
  ScriptedInterstitial promo;
};

// A manager with a network, a registered player and the waiting time already running, shortened to
// 60 seconds. The engine is declared first, so it is there before GetInstance is called and goes
// last.
struct Fixture {
  explicit Fixture(bool sees = true, bool tutorialDone = true) : sees(sees), tutorialDone(tutorialDone) {
    ads = &AdvertManager::GetInstance();
    ads->interstitialTimeout = 60;
    ads->SetProvider(&network);
    // The lambdas go through this-> because the constructor's parameters hide the members of the
    // same name.
    ads->RegisterPlayer({[this] { return this->sees; }, [this] { return this->tutorialDone; }});
    ads->StartWaiting();
  }
  // The network is declared after the engine and destroyed before it, so the manager has to drop
  // its subscriptions here, while the network's events still exist.
  ~Fixture() { ads->SetProvider(nullptr); }
  // Steps of half a second add up exactly in a float: Seconds(59) runs 118 frames and stays below
  // the 60-second limit, and Seconds(1.5f) adds three more and crosses it.
  void Seconds(float s) {
    for (float t = 0; t < s; t += 0.5f) engine.Frame(0.5f);
  }
  engine::Engine engine;
  ScriptedNetwork network;
  bool sees, tutorialDone;
  AdvertManager* ads;
};

TEST(AdvertManager, RequestsAnInterstitialAfterTheWaitingTimeInRealSecondsPausedOrNot) {
  Fixture f;
  f.engine.time().timeScale = 0;  // a paused race
  f.Seconds(59);
  EXPECT_EQ(f.network.interstitial.loads, 0);
  f.Seconds(1.5f);
  EXPECT_EQ(f.network.interstitial.loads, 1);
  EXPECT_TRUE(f.ads->isReady);

  int closed = 0;
  f.ads->ShowInterstitial([&] { ++closed; });
  EXPECT_TRUE(f.network.interstitial.shown);
  EXPECT_FALSE(f.ads->isReady);
  EXPECT_EQ(closed, 0) << "the close action waits for the advert";
  f.network.interstitial.CloseIt();
  EXPECT_EQ(closed, 1);
  // The manager is already waiting, so this close neither restarts the clock nor finds an action
  // to run.
  f.network.interstitial.CloseIt();
  EXPECT_EQ(closed, 1) << "the close action runs once";
  EXPECT_TRUE(f.ads->isWaiting) << "the next advert comes a full waiting time after this one";
  // 30 of the 60 seconds, so no second load is due yet.
  f.Seconds(30);
  EXPECT_EQ(f.network.interstitial.loads, 1);
}

TEST(AdvertManager, PlayersWhoMustNotSeeAdvertsNeverGetOne) {
  struct Case {
    const char* who;
    bool sees, tutorialDone;
  };
  for (const Case c : {Case{"adverts switched off", false, true}, Case{"first tutorial steps not done", true, false}}) {
    Fixture f(c.sees, c.tutorialDone);
    // More than three waiting times, so a clock running by mistake would have loaded.
    f.Seconds(200);
    EXPECT_EQ(f.network.interstitial.loads, 0) << c.who;
    int closed = 0;
    f.ads->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 1) << c.who << ": the null interstitial closes at once";
    EXPECT_FALSE(f.network.interstitial.shown) << c.who;
  }
}

TEST(AdvertManager, NothingReadyMultiplayerOrDisabledGetsTheNullInterstitial) {
  Fixture f;
  int closed = 0;
  // Nothing has loaded yet, so this request ends in the null advert although a provider is set.
  f.ads->ShowInterstitial([&] { ++closed; });
  EXPECT_EQ(closed, 1) << "none ready: the caller goes on at once";

  f.Seconds(61);
  ASSERT_TRUE(f.ads->isReady);
  bool inRoom = true;
  // Asked anew on each request, so changing inRoom later is enough to lift the block.
  f.ads->skipAdverts = [&] { return inRoom; };
  f.ads->ShowInterstitial([&] { ++closed; });
  EXPECT_EQ(closed, 2);
  EXPECT_FALSE(f.network.interstitial.shown) << "no advert during multiplayer";
  inRoom = false;

  f.ads->DisableAdverts();
  // Stands for a load that was under way when adverts were disabled.
  f.network.interstitial.OnAdLoaded();
  EXPECT_FALSE(f.ads->isReady) << "a load after switching adverts off never makes one ready";
  f.ads->ShowInterstitial([&] { ++closed; });
  EXPECT_EQ(closed, 3);
  EXPECT_FALSE(f.network.interstitial.shown);
}

TEST(AdvertManager, TwoScreensAskingBeforeTheAdvertClosesRunOnlyTheLastAction) {
  Fixture f;
  f.Seconds(61);
  std::vector<std::string> ran;
  Interstitial& first = f.ads->GetInterstitialAd([&] { ran.push_back("first"); });
  first.Show();
  // The first advert is open, so this returns the null advert, which the test does not show. The
  // request has still replaced the stored action, so closing the first advert runs "second".
  f.ads->GetInterstitialAd([&] { ran.push_back("second"); });
  f.network.interstitial.CloseIt();
  EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

TEST(AdvertManager, AFailedLoadIsRetriedAfterTheNextWaitingTime) {
  Fixture f;
  f.network.interstitial.failLoads = true;
  f.Seconds(61);
  EXPECT_EQ(f.network.interstitial.loads, 1);
  EXPECT_TRUE(f.ads->isWaiting);
  f.Seconds(30);
  EXPECT_EQ(f.network.interstitial.loads, 1);
  // The failed load at 60 seconds restarted the clock, which stood at 1 after the first call and
  // at 31 after the second. These 31 seconds take it past 60 once, so there are two loads and not
  // three.
  f.Seconds(31);
  EXPECT_EQ(f.network.interstitial.loads, 2);
}

TEST(AdvertManager, APendingHousePromotionIsPreferredOverTheNetwork) {
  Fixture f;
  ScriptedPromotions promotions;
  f.ads->SetPromotions(&promotions);
  // Set after SetPromotions on purpose: the manager asks for it when the waiting time ends and
  // again at the request.
  promotions.pending = true;
  f.Seconds(61);
  EXPECT_EQ(promotions.promo.loads, 1);
  EXPECT_EQ(f.network.interstitial.loads, 0);
  int closed = 0;
  f.ads->ShowInterstitial([&] { ++closed; });
  EXPECT_TRUE(promotions.promo.shown);
  promotions.promo.CloseIt();
  EXPECT_EQ(closed, 1);
  // The promotions object is destroyed before the fixture, so the manager must let go of it first.
  f.ads->SetPromotions(nullptr);
}

// Does without Fixture, which would register a player before the first frame.
TEST(AdvertManager, APlayerRegisteringLateStartsTheWaitingAfterTheRetryDelay) {
  engine::Engine engine;
  ScriptedNetwork network;
  auto& ads = AdvertManager::GetInstance();
  ads.SetProvider(&network);
  engine.Frame(0.1f);  // start: no player yet
  EXPECT_FALSE(ads.isWaiting);
  EXPECT_GT(ads.delay, 0);
  ads.RegisterPlayer({[] { return true; }, [] { return true; }});
  // Up to 60 frames of 0.1 seconds give 6 seconds, enough for the 5-second delay.
  for (int i = 0; i < 60 && !ads.isWaiting; ++i) engine.Frame(0.1f);
  EXPECT_TRUE(ads.isWaiting);
  ads.SetProvider(nullptr);
}

class RecordingListener : public RewardedVideoListener {
 public:
  void AdLoaded() override { events.push_back("loaded"); }
  void AdClosed() override { events.push_back("closed"); }
  // The amount is cut to a whole number so that 2 reads "fuel 2" and not "fuel 2.000000".
  void AdRewarded(const std::string& reward, double amount) override {
    events.push_back(reward + " " + std::to_string(static_cast<int>(amount)));
  }
  void AdFailedToLoad() override { events.push_back("failed"); }
  void RefreshInterface() override { events.push_back("refresh"); }
  std::vector<std::string> events;
};

TEST(AdvertManager, RewardedVideoEventsGoToTheTopListenerOnly) {
  Fixture f;
  RewardedVideo& video = *f.ads->rewardedVideo();
  video.OnAdLoaded();  // nobody listening: dropped
  RecordingListener refuel, shop;
  f.ads->AddVideoListener(&refuel);
  f.ads->AddVideoListener(&shop);
  video.OnAdLoaded();
  video.OnAdRewarded("fuel", 2);
  video.OnAdClosed();
  // Not forwarded by the manager, so "failed" is missing from the expected events.
  video.OnAdFailedToLoad();
  EXPECT_EQ(shop.events, (std::vector<std::string>{"loaded", "fuel 2", "closed"}));
  EXPECT_TRUE(refuel.events.empty());
  // Takes shop off, and refuel, now on top again, is told to refresh.
  f.ads->RemoveVideoListener();
  EXPECT_EQ(refuel.events, std::vector<std::string>{"refresh"});
  video.OnAdClosed();
  EXPECT_EQ(refuel.events.back(), "closed");
  f.ads->RemoveVideoListener();
  video.OnAdClosed();
  // Still "refresh" and "closed": the last close event found an empty stack.
  EXPECT_EQ(refuel.events.size(), 2u);
}

TEST(AdvertManager, AListenerTakenOffUnderAnotherLeavesTheTopOneListening) {
  Fixture f;
  RewardedVideo& video = *f.ads->rewardedVideo();
  RecordingListener header, refuel;
  f.ads->AddVideoListener(&header);
  f.ads->AddVideoListener(&refuel);
  // Removed by pointer from below the top; a plain pop would have taken refuel off instead.
  f.ads->RemoveVideoListener(&header);  // the header's button hid while the refuel screen was up
  video.OnAdRewarded("fuel", 2);
  EXPECT_EQ(refuel.events, std::vector<std::string>{"fuel 2"}) << "no refresh: it was on top all along";
  EXPECT_TRUE(header.events.empty());
  f.ads->RemoveVideoListener(&header);  // not there any more: nothing happens
  f.ads->RemoveVideoListener(&refuel);
  EXPECT_EQ(f.ads->ActiveVideoListener(), nullptr);
}

}  // namespace
}  // namespace Kestrix::Adverts
