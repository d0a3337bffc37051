/*
 * Takes interstitials through a cycle: wait, load, ready, shown, closed, wait again. StartWaiting
 * starts the clock, OnFrame asks the promotion or the network to load when the time is up, and the
 * events subscribed in Connect move the state on from there. A request stores its close action
 * first and gets a real advert only in the ready state; the null advert is wired the same way, so
 * closing it runs the action too. Rewarded-video events bypass this cycle and go to whichever
 * listener is on top when they arrive.
 */
#include "services/advert_manager.h"

#include <algorithm>
#include <iterator>

#include "engine/engine.h"

namespace Kestrix::Adverts {

void AdvertManager::OnSingletonCreate() { Connect(null_, nullConnections_); }

void AdvertManager::OnSingletonDestroy() {
  Disconnect(nullConnections_);
  Disconnect(networkConnections_);
  Disconnect(promoConnections_);
  Disconnect(videoConnections_);
  // Kept apart from the connections because this event carries arguments and does not fit
  // Connection's Event<> pointer.
  if (provider_ && videoRewarded_) provider_->GetRewardedVideo().OnAdRewarded.Unsubscribe(videoRewarded_);
}

void AdvertManager::Connect(Interstitial& ad, std::vector<Connection>& into) {
  into.push_back({&ad.OnAdLoaded, ad.OnAdLoaded.Subscribe([this] { AdLoaded(); })});
  // From here until the next load, a further request gets the null advert.
  into.push_back({&ad.OnAdOpened, ad.OnAdOpened.Subscribe([this] { isReady = false; })});
  into.push_back({&ad.OnAdClosed, ad.OnAdClosed.Subscribe([this] { AdClosed(); })});
  // The next try comes after another full waiting time.
  into.push_back({&ad.OnAdFailedToLoad, ad.OnAdFailedToLoad.Subscribe([this] { StartWaiting(); })});
}

// Each connection points at an event inside an advert, so that advert must still exist here.
void AdvertManager::Disconnect(std::vector<Connection>& connections) {
  for (const Connection& c : connections) c.event->Unsubscribe(c.token);
  connections.clear();
}

void AdvertManager::SetProvider(Provider* provider) {
  Disconnect(networkConnections_);
  Disconnect(videoConnections_);
  // Must come before provider_ is replaced: the token belongs to the old provider's video.
  if (provider_ && videoRewarded_) provider_->GetRewardedVideo().OnAdRewarded.Unsubscribe(videoRewarded_);
  videoRewarded_ = 0;
  provider_ = provider;
  if (!provider_) return;
  Connect(provider_->GetInterstitial(), networkConnections_);
  RewardedVideo& video = provider_->GetRewardedVideo();
  // A failed load is not forwarded: the offering screen keeps its own retry.
  videoConnections_.push_back({&video.OnAdLoaded, video.OnAdLoaded.Subscribe([this] {
                                 if (auto* top = ActiveVideoListener()) top->AdLoaded();
                               })});
  videoConnections_.push_back({&video.OnAdClosed, video.OnAdClosed.Subscribe([this] {
                                 if (auto* top = ActiveVideoListener()) top->AdClosed();
                               })});
  videoRewarded_ = video.OnAdRewarded.Subscribe([this](const std::string& reward, double amount) {
    if (auto* top = ActiveVideoListener()) top->AdRewarded(reward, amount);
  });
}

void AdvertManager::SetPromotions(PromotionSource* promotions) {
  Disconnect(promoConnections_);
  promotions_ = promotions;
  if (promotions_) Connect(promotions_->PromoInterstitial(), promoConnections_);
}

int AdvertManager::RegisterPlayer(AdvertPlayer player) {
  player_ = std::move(player);
  hasPlayer_ = true;
  return ++playerToken_;
}

void AdvertManager::UnregisterPlayer(int token) {
  // If one scene's player got token 1 and the next got 2, unregistering 1 changes nothing.
  if (token != playerToken_) return;
  player_ = {};
  hasPlayer_ = false;
}

void AdvertManager::StartWaiting() {
  if (!hasPlayer_) {
    delay = 5;  // the player component registers itself a little later in start-up
    return;
  }
  // An unset seesAdverts counts as yes, an unset tutorialAllowsAdverts as no. A call while already
  // waiting returns below without restarting the clock.
  const bool sees = !player_.seesAdverts || player_.seesAdverts();
  const bool tutorial = player_.tutorialAllowsAdverts && player_.tutorialAllowsAdverts();
  if (isDisabled || !sees || !tutorial || isWaiting) return;
  delay = 0;
  timePassed = 0;
  isWaiting = true;
  isReady = false;
}

void AdvertManager::SkipWaiting() {
  // The load itself happens in the next OnFrame.
  if (isWaiting) timePassed = interstitialTimeout;
}

void AdvertManager::DisableAdverts() {
  isWaiting = false;
  isReady = false;
  isDisabled = true;
}

void AdvertManager::OnFrame() {
  const float dt = engine().time().unscaledDeltaTime;
  if (isWaiting) {
    timePassed += dt;
    if (timePassed >= interstitialTimeout) {
      // Cleared before LoadAd, because a load may fail inside the call and StartWaiting ignores a
      // request while isWaiting is set.
      isWaiting = false;
      if (PromoPending()) {
        promotions_->PromoInterstitial().LoadAd();
      } else if (provider_) {
        provider_->GetInterstitial().LoadAd();
      } else {
        StartWaiting();  // nowhere to load from: try again after the next waiting time
      }
    }
  } else if (delay > 0) {
    delay -= dt;
    if (delay <= 0) {
      delay = 0;
      StartWaiting();
    }
  }
}

Interstitial& AdvertManager::GetInterstitialAd(std::function<void()> onClosed) {
  ++interstitialRequests;
  onAdClosed_ = std::move(onClosed);
  if (!isReady || isDisabled || (skipAdverts && skipAdverts())) return null_;
  // A promotion that became pending after the network's advert loaded is not ready itself, so the
  // network's advert is still used.
  if (PromoPending() && promotions_->PromoInterstitial().IsReady()) return promotions_->PromoInterstitial();
  if (provider_ && provider_->GetInterstitial().IsReady()) return provider_->GetInterstitial();
  return null_;
}

void AdvertManager::ShowInterstitial(std::function<void()> onClosed) { GetInterstitialAd(std::move(onClosed)).Show(); }

void AdvertManager::AdClosed() {
  StartWaiting();
  // Forget first: the close action may ask for the next advert.
  auto action = std::move(onAdClosed_);
  // A moved-from std::function has an unspecified state; clearing it makes a second close run
  // nothing.
  onAdClosed_ = nullptr;
  if (action) action();
}

void AdvertManager::RemoveVideoListener() {
  if (listeners_.empty()) return;
  listeners_.pop_back();
  if (auto* top = ActiveVideoListener()) top->RefreshInterface();
}

void AdvertManager::RemoveVideoListener(RewardedVideoListener* listener) {
  const auto it = std::find(listeners_.rbegin(), listeners_.rend(), listener);
  if (it == listeners_.rend()) return;
  // Noted before the erase, which invalidates the iterator.
  const bool wasTop = it == listeners_.rbegin();
  // A reverse iterator's base() lies one element further on, so the step forward comes first. With
  // {header, refuel} and header found, next(it) is rend() and its base is begin(), which is
  // header.
  listeners_.erase(std::next(it).base());
  if (wasTop)
    if (auto* top = ActiveVideoListener()) top->RefreshInterface();
}

}  // namespace Kestrix::Adverts
