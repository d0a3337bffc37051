/*
 * Runs the free-coins claim from the advert to the credited wallet. A finished advert makes
 * ClaimButtonBehaviour ask ServerFreeCoinsBehaviour for the coins, whose events bring back
 * success, a reached limit or a failure; a success settles the wallet and passes the new waiting
 * time to FreeCoinsState. The amount text and the button that swaps claim and timer follow that
 * shared state, while CountdownBehaviour counts the wait down between updates.
 */
#include "economy/free_coins.h"

#include "api/api.h"
#include "api/date_time.h"
#include "api/transaction_records.h"
#include "economy/free_coins_state.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "model/track_price.h"
#include "engine/ui/rect_transform.h"
#include "fuel/refuel.h"
#include "startup/player_behaviour.h"

namespace Kestrix::FreeCoins {

ServerFreeCoinsBehaviour::ServerFreeCoinsBehaviour() : server(&Redirar::Api::GetInstance()) {}

void ServerFreeCoinsBehaviour::RewardFreeCoins() {
  server->RewardFreeCoins(Redirar::LocalDateTimeNow(),
                          liveness_.Guard([this](const auto& reply) { Rewarded(reply); }));
}

// Splits the reply into three events because the button treats them differently: a reached limit
// ends the claim, while any other failure may be tried again.
void ServerFreeCoinsBehaviour::Rewarded(const Redirar::Reply<Redirar::FreeCoinsRewarded>& reply) {
  if (reply.ok()) return OnRewarded(reply->free_coins_amount, reply->free_coins_after, reply->coins);
  if (reply.refusal == Redirar::Refusal::LimitReached) return OnLimitExceeded();
  OnRewardFailed();
}

void ClaimButtonBehaviour::OnCreate() {
  // Filled in here because OnEnable uses the manager without a check; a manager set beforehand is
  // kept.
  if (!adverts) adverts = &Adverts::AdvertManager::GetInstance();
  if (loading) loading->SetActive(false);
  if (button) button->onClickAdded.Subscribe([this] { OnClick(); });
}

void ClaimButtonBehaviour::OnEnable() {
  adverts->AddVideoListener(this);
  if (server) {
    rewarded_ = server->OnRewarded.Subscribe(
        [this](std::uint16_t a, std::uint32_t after, std::int64_t balance) { Rewarded(a, after, balance); });
    limit_ = server->OnLimitExceeded.Subscribe([this] { ShowLoading(false); });
    failed_ = server->OnRewardFailed.Subscribe([this] { Failed(); });
  }
  // Remembers which video the handler was added to, as the manager may hold another one by the
  // time OnDisable runs.
  watched_ = adverts->rewardedVideo();
  noAdvert_ = false;
  if (watched_) {
    failedLoad_ = watched_->OnAdFailedToLoad.Subscribe([this] { AdFailedToLoad(); });
    watched_->LoadAd();
  }
  RefreshInterface();
}

void ClaimButtonBehaviour::OnDisable() {
  // Unsubscribes only if the manager still holds the same video; the remembered pointer is not
  // followed otherwise.
  if (watched_ && watched_ == adverts->rewardedVideo()) watched_->OnAdFailedToLoad.Unsubscribe(failedLoad_);
  watched_ = nullptr;
  adverts->RemoveVideoListener(this);
  if (server) {
    server->OnRewarded.Unsubscribe(rewarded_);
    server->OnLimitExceeded.Unsubscribe(limit_);
    server->OnRewardFailed.Unsubscribe(failed_);
  }
}

bool ClaimButtonBehaviour::Loading() const { return loading && loading->ActiveSelf(); }

void ClaimButtonBehaviour::RefreshInterface() {
  const Adverts::RewardedVideo* video = adverts ? adverts->rewardedVideo() : nullptr;
  const bool ready = video && video->IsReady();
  if (ready) noAdvert_ = false;
  // The first match wins: no text during a claim, then the claim text, then the missing advert,
  // and the loading text when none of these applies.
  if (label) label->text = Loading() ? "" : ready ? claimText : noAdvert_ ? noAdvertText : loadingText;
  if (button) button->SetInteractable(ready && !Loading());
}

void ClaimButtonBehaviour::OnClick() {
  Adverts::RewardedVideo* video = adverts->rewardedVideo();
  // Asks again at the click, since the button's state dates from the last refresh.
  if (video && video->IsReady() && !Loading()) video->Show();
}

void ClaimButtonBehaviour::AdClosed() {
  if (Adverts::RewardedVideo* video = adverts->rewardedVideo()) video->LoadAd();
  RefreshInterface();
}

void ClaimButtonBehaviour::AdFailedToLoad() {
  noAdvert_ = true;
  RefreshInterface();
}

void ClaimButtonBehaviour::AdRewarded(const std::string&, double) {
  // Each watched advert starts with its full number of retries, whatever the previous claim used
  // up.
  retries = 0;
  ShowLoading(true);
  server->RewardFreeCoins();
}

void ClaimButtonBehaviour::ShowLoading(bool shown) {
  // Switched before the refresh, because Loading() reads this object's active state to set the
  // label and the button.
  if (loading) loading->SetActive(shown);
  RefreshInterface();
}

void ClaimButtonBehaviour::Rewarded(std::uint16_t amount, std::uint32_t freeAfter, std::int64_t balance) {
  ShowLoading(false);
  if (player) {
    // The wallet is settled before the profile is saved, so the saved copy includes the claim.
    player->wallet().Settle(balance, amount);
    player->Persist();
  }
  if (FreeCoinsState* state = FreeCoinsState::GetInstance())
    state->SetFreeAfter(freeAfter, static_cast<float>(engine().time().realtimeSinceStartup));
}

void ClaimButtonBehaviour::Failed() {
  // With maxReties at 3 and a delay of 2 seconds, a claim makes at most four requests: the first
  // and three more. The loading sign stays up until the last one has failed.
  if (retries >= maxReties) return ShowLoading(false);
  ++retries;
  // The delay and the server are passed as parameters, which the coroutine's frame keeps; captures
  // would vanish with the temporary lambda.
  StartRoutine([](float delay, ServerFreeCoinsBehaviour* s) -> engine::Routine {
    co_await engine::WaitSeconds(delay);
    s->RewardFreeCoins();
  }(retriesDelay, server));
}

void CountdownBehaviour::Sync() {
  const FreeCoinsState* state = FreeCoinsState::GetInstance();
  countdown.Start(state ? state->GetRemainingTime() : 0);
  OnChange(countdown.ToString());
}

void CountdownBehaviour::OnPhysicsStep() {
  if (!countdown.IsRunning()) return;
  // The step that finishes the countdown sends OnDone in place of a last text, and the running
  // check keeps later steps silent.
  if (countdown.Apply(engine().time().fixedDeltaTime)) OnDone();
  else OnChange(countdown.ToString());
}

void FreeCoinsAmountBehaviour::OnEnable() {
  // Keeps the state it subscribed to, so that OnDisable can tell whether the current one is still
  // the same before it unsubscribes.
  subscribed_ = FreeCoinsState::GetInstance();
  if (!subscribed_) return Show(0);
  token_ = subscribed_->OnAmountChange.Subscribe([this](std::uint16_t coins) { Show(coins); });
  Show(subscribed_->GetAmount());
}

void FreeCoinsAmountBehaviour::OnDisable() {
  if (subscribed_ && subscribed_ == FreeCoinsState::GetInstance()) subscribed_->OnAmountChange.Unsubscribe(token_);
  subscribed_ = nullptr;
}

void FreeCoinsAmountBehaviour::Show(std::uint16_t coins) {
  if (!amount) return;
  std::string text = format;
  // Replaces the three characters of the placeholder, so 25000 in "+{0}" becomes "+25 000". A
  // format without it is shown as it stands.
  if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, TrackPrice(coins).ToString());
  amount->text = text;
}

void FreeCoinsButtonBehaviour::OnCreate() {
  if (container) {
    gameObject().SetParent(container, false);
    if (auto* rect = gameObject().GetComponent<engine::RectTransform>()) rect->anchoredPosition = {0, 0};
  }
  if (countdown) {
    countdown->OnChange.Subscribe([this](const std::string& text) {
      if (timer) timer->CountdownChange(text);
    });
    // Reaching zero does not show the claim by itself: Toggle asks the state again, and if the
    // claim is not available yet, the countdown restarts from the time that remains.
    countdown->OnDone.Subscribe([this] { Toggle(); });
  }
}

void FreeCoinsButtonBehaviour::OnStart() { Toggle(); }

void FreeCoinsButtonBehaviour::OnEnable() {
  subscribed_ = FreeCoinsState::GetInstance();
  if (subscribed_) token_ = subscribed_->OnTimerChange.Subscribe([this] { Toggle(); });
  // Catches up with changes made while the button was disabled, when it was not subscribed.
  Toggle();
}

void FreeCoinsButtonBehaviour::OnDisable() {
  if (subscribed_ && subscribed_ == FreeCoinsState::GetInstance()) subscribed_->OnTimerChange.Unsubscribe(token_);
  subscribed_ = nullptr;
}

void FreeCoinsButtonBehaviour::Toggle() {
  const FreeCoinsState* state = FreeCoinsState::GetInstance();
  // Offline there is no server to claim from: neither half shows.
  const bool available = state && state->IsAvailable();
  if (claim) claim->gameObject().SetActive(available);
  if (timer) timer->gameObject().SetActive(state && !available);
  // Starts the countdown from the state's remaining time and sends its text at once, so the timer
  // does not show an old value.
  if (state && !available && countdown) countdown->Sync();
}

}  // namespace Kestrix::FreeCoins
