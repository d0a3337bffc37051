#pragma once
// The advert manager: one per process, surviving scene loads. It paces interstitials
// with a waiting time in real seconds (a paused race still counts), decides whether an
// advert is due when a screen asks for one, and hands back the null interstitial
// whenever none is ready so the caller's flow never waits. A pending house promotion
// is preferred over the network's advert. Rewarded-video events go to whichever
// screen currently offers a video: the top of a stack of listeners.
#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/singleton.h"

namespace Kestrix::Adverts {

class Interstitial {
 public:
  virtual ~Interstitial() = default;
  virtual void LoadAd() = 0;
  virtual void Show() = 0;
  virtual bool IsReady() const = 0;

  engine::Event<> OnAdLoaded;
  engine::Event<> OnAdOpened;
  engine::Event<> OnAdClosed;
  engine::Event<> OnAdFailedToLoad;
};

// Stands in when no advert is ready: loading does nothing, showing closes at once.
class NullInterstitial final : public Interstitial {
 public:
  void LoadAd() override {}
  void Show() override { OnAdClosed(); }
  bool IsReady() const override { return true; }
};

class RewardedVideo {
 public:
  virtual ~RewardedVideo() = default;
  virtual void LoadAd() = 0;
  virtual void Show() = 0;
  virtual bool IsReady() const = 0;

  engine::Event<> OnAdRequested;
  engine::Event<> OnAdLoaded;
  engine::Event<> OnAdStarted;
  engine::Event<const std::string&, double> OnAdRewarded;
  engine::Event<> OnAdClosed;
  engine::Event<> OnAdFailedToLoad;
};

class RewardedVideoListener {
 public:
  virtual ~RewardedVideoListener() = default;
  virtual void AdLoaded() = 0;
  virtual void AdClosed() = 0;
  virtual void AdRewarded(const std::string& reward, double amount) = 0;
  virtual void AdFailedToLoad() = 0;
  virtual void RefreshInterface() = 0;
};

// Where the adverts come from.
class Provider {
 public:
  virtual ~Provider() = default;
  virtual Interstitial& GetInterstitial() = 0;
  virtual RewardedVideo& GetRewardedVideo() = 0;
};

// What the manager needs to know of the player: whether they see adverts at all and
// whether they are past the first tutorial steps (first lap or customization).
struct AdvertPlayer {
  std::function<bool()> seesAdverts;
  std::function<bool()> tutorialAllowsAdverts;
};

// The house promotions, as far as pacing goes.
class PromotionSource {
 public:
  virtual ~PromotionSource() = default;
  virtual bool HasPendingPromo() const = 0;
  virtual Interstitial& PromoInterstitial() = 0;
};

class AdvertManager : public engine::Singleton<AdvertManager> {
 public:
  // Wiring; each may be set once the manager exists and replaces the previous one.
  void SetProvider(Provider* provider);
  void SetPromotions(PromotionSource* promotions);
  // Asked on every request: true while a multiplayer room wants no adverts.
  std::function<bool()> skipAdverts;

  // Returns a token; UnregisterPlayer with it forgets the player only if no other
  // registered since (a new scene's player may come before the old one goes).
  int RegisterPlayer(AdvertPlayer player);
  void UnregisterPlayer(int token);
  void StartWaiting();
  void StopWaiting() { isWaiting = false; }
  void SkipWaiting();
  void DisableAdverts();

  // The interstitial to show at once; `onClosed` runs once when it closes (at once for
  // the null interstitial). A later call replaces a close action that has not run.
  Interstitial& GetInterstitialAd(std::function<void()> onClosed);
  // GetInterstitialAd followed by Show, as every screen change does.
  void ShowInterstitial(std::function<void()> onClosed);

  void AddVideoListener(RewardedVideoListener* listener) { listeners_.push_back(listener); }
  void RemoveVideoListener();
  // Takes that listener off wherever it stands: a screen hidden under another must not
  // pop the one above it.
  void RemoveVideoListener(RewardedVideoListener* listener);
  RewardedVideoListener* ActiveVideoListener() const { return listeners_.empty() ? nullptr : listeners_.back(); }
  // The provider's rewarded video, or nullptr with no provider.
  RewardedVideo* rewardedVideo() { return provider_ ? &provider_->GetRewardedVideo() : nullptr; }

  // Three minutes: on the desktop a race or two between interstitials, not one at every
  // screen a newcomer passes through.
  float interstitialTimeout = 180;
  float timePassed = 0;
  bool isWaiting = false;
  bool isReady = false;
  bool isDisabled = false;
  float delay = 0;
  int interstitialRequests = 0;  // screens that asked for an interstitial

 protected:
  void OnSingletonCreate() override;
  void OnSingletonDestroy() override;
  void OnStart() override { StartWaiting(); }
  void OnFrame() override;

 private:
  struct Connection {
    engine::Event<>* event;
    engine::EventToken token;
  };
  void Connect(Interstitial& ad, std::vector<Connection>& into);
  static void Disconnect(std::vector<Connection>& connections);
  void AdLoaded() { isReady = !isDisabled; }
  void AdClosed();
  bool PromoPending() const { return promotions_ && promotions_->HasPendingPromo(); }

  NullInterstitial null_;
  Provider* provider_ = nullptr;
  PromotionSource* promotions_ = nullptr;
  std::vector<Connection> nullConnections_, networkConnections_, promoConnections_, videoConnections_;
  engine::EventToken videoRewarded_ = 0;
  AdvertPlayer player_;
  bool hasPlayer_ = false;
  int playerToken_ = 0;
  std::function<void()> onAdClosed_;
  std::vector<RewardedVideoListener*> listeners_;
};

}  // namespace Kestrix::Adverts
