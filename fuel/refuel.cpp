/*
 * Drives the refuelling screen: the canister's countdown, the two buttons that ask the server for
 * fuel, and the animated barrel. A click or a watched advert shows the loading mark and sends a
 * request; Refueled sorts the reply into one of three events, and only a confirmed amount reaches
 * FuelState, whose own event then updates the barrel. Since a start-up replaces FuelState,
 * components remember the instance they subscribed to and compare it with the current one before
 * unsubscribing.
 */
#include "fuel/refuel.h"

#include <algorithm>
#include <cmath>

#include "api/api.h"
#include "engine/device.h"
#include "api/fuel_records.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "fuel/fuel_state.h"

namespace Kestrix {

namespace {

float RealNow() {
  const engine::Engine* engine = engine::Engine::Current();
  return engine ? static_cast<float>(engine->time().realtimeSinceStartup) : 0;
}

}  // namespace

void CanisterCountdownBehaviour::Sync() {
  const FuelState* fuel = FuelState::GetInstance();
  // The tank is the reference and the countdown a copy of it: with 100 s given at time 0, a sync
  // at 61 s restarts it at 39.
  countdown.Start(fuel ? fuel->GetRemainingCanisterTime() : 0);
  OnChange(countdown.ToString());
}

void CanisterCountdownBehaviour::OnEnable() {
  Sync();
  background_.Add(engine::ApplicationPause(), [this](bool paused) {
    // Frames do not run in the background, so Apply would miss that time; coming back reads the
    // tank again.
    if (!paused) Sync();
  });
}

void CanisterCountdownBehaviour::OnDisable() {
  background_.Clear();
  countdown.Stop();
}

void CanisterCountdownBehaviour::OnFrame() {
  if (!countdown.IsRunning()) return;
  // Unscaled time keeps the canister counting while the game is paused. The frame that finishes
  // the countdown raises OnDone instead of OnChange.
  if (countdown.Apply(engine().time().unscaledDeltaTime)) OnDone();
  else OnChange(countdown.ToString());
}

void FuelSystemBehaviour::OnFrame() {
  timeSinceLastUpdate += engine().time().deltaTime;
  if (timeSinceLastUpdate < updateFrequency) return;
  // The overshoot is dropped, not carried over, so one long frame gives a single pulse however
  // many intervals it spans.
  timeSinceLastUpdate = 0;
  if (countdown) OnCountdownUpdate(countdown->GetTotalSeconds());
}

namespace Fuel {

ServerRefuelingBehaviour::ServerRefuelingBehaviour() : server(&Redirar::Api::GetInstance()) {}

void ServerRefuelingBehaviour::RefuelTimer(std::int8_t amount) { Refuel(amount, Sources().timer); }

void ServerRefuelingBehaviour::RefuelRewardedVideo(std::int8_t amount) {
  // The server pays a watched advert only against the view token it issued as it began.
  Refuel(amount, Sources().rewardedVideo, server->TakeAdvertToken());
}

void ServerRefuelingBehaviour::Refuel(std::int8_t amount, std::uint32_t source, std::string advertToken) {
  server->Fuel(amount, source, liveness_.Guard([this](const auto& reply) { Refueled(reply); }), std::move(advertToken));
}

// A full tank is kept apart from other failures because asking again would not help: its handler
// only ends the loading.
void ServerRefuelingBehaviour::Refueled(const Redirar::Reply<Redirar::RefuelResponseData>& reply) {
  if (reply.ok()) return OnRefueled(reply->fuel.amount, reply->free_fuel_after);
  if (reply.refusal == Redirar::Refusal::LimitReached) return OnFullCapacity();
  OnRefuelFailed();
}

void RefuelButtonBase::OnCreate() {
  if (loading) loading->SetActive(false);
  if (button) button->onClickAdded.Subscribe([this] { OnClick(); });
}

void RefuelButtonBase::OnEnable() {
  subscribed_ = FuelState::GetInstance();
  if (subscribed_) amountToken_ = subscribed_->OnAmountChange.Subscribe([this](std::uint8_t a) { HandleAmountChange(a); });
  if (server) {
    refueled_ = server->OnRefueled.Subscribe([this](std::int8_t a, std::uint16_t after) {
      ShowLoading(false);
      Confirmed(a, after);
    });
    full_ = server->OnFullCapacity.Subscribe([this] { FullCapacity(); });
    failed_ = server->OnRefuelFailed.Subscribe([this] { RequestFailed(); });
  }
  // Comes last so that the button shows the state as it is now, including changes made while this
  // was disabled.
  ToggleButton();
}

void RefuelButtonBase::OnDisable() {
  // The state of a later start-up is another object; the old one is gone with its handlers.
  if (subscribed_ && subscribed_ == FuelState::GetInstance()) subscribed_->OnAmountChange.Unsubscribe(amountToken_);
  subscribed_ = nullptr;
  if (server) {
    server->OnRefueled.Unsubscribe(refueled_);
    server->OnFullCapacity.Unsubscribe(full_);
    server->OnRefuelFailed.Unsubscribe(failed_);
  }
}

bool RefuelButtonBase::Loading() const { return loading && loading->ActiveSelf(); }

void RefuelButtonBase::ShowLoading(bool shown) {
  if (loading) loading->SetActive(shown);
  ToggleButton();
}

void RefuelButtonBase::FullCapacity() { ShowLoading(false); }

// Sends again after a delay, up to maxReties times. With a limit of 3, the first request and three
// repeats may fail before the loading mark goes. The mark stays on during the waits, which keeps
// further clicks out.
void RefuelButtonBase::Failed(std::function<void()> again) {
  if (retries >= maxReties) return ShowLoading(false);
  ++retries;
  // The delay and the function are passed as parameters, not captured: parameters live in the
  // coroutine's frame, while captures would die with this temporary lambda at the end of the
  // statement.
  StartRoutine([](float delay, std::function<void()> send) -> engine::Routine {
    co_await engine::WaitSeconds(delay);
    send();
  }(retriesDelay, std::move(again)));
}

void PourButtonBehaviour::OnClick() {
  const FuelState* fuel = FuelState::GetInstance();
  if (!fuel || Loading()) return;
  // Each click gets the full number of retries. The loading mark goes on before the request, so
  // that the reply is what takes it off.
  retries = 0;
  ShowLoading(true);
  PersistPour();
}

void PourButtonBehaviour::PersistPour() {
  if (const FuelState* fuel = FuelState::GetInstance())
    server->RefuelTimer(static_cast<std::int8_t>(fuel->GetFreeFuelAmount()));
}

void PourButtonBehaviour::PourFuel(std::int8_t a, std::uint16_t freeAfter) {
  FuelState* fuel = FuelState::GetInstance();
  if (!fuel) return;
  fuel->AddAmount(a);
  // The seconds count from this moment, so the real time is stored with them: 300 s received at 50
  // leaves 290 at 60.
  fuel->SetFreeAfter(freeAfter, RealNow());
}

void PourButtonBehaviour::ToggleButton() {
  const FuelState* fuel = FuelState::GetInstance();
  if (amount) amount->text = fuel ? "+" + std::to_string(fuel->GetFreeFuelAmount()) : "";
  // The whole grant has to fit: with a capacity of 10 and a grant of 3, a tank of 7 allows the
  // click and a tank of 8 does not.
  if (button) button->SetInteractable(fuel && fuel->HasFreeCapacity(fuel->GetFreeFuelAmount()) && !Loading());
}

void RewardedVideoButtonBehaviour::OnCreate() {
  RefuelButtonBase::OnCreate();
  if (!adverts) adverts = &Adverts::AdvertManager::GetInstance();
}

void RewardedVideoButtonBehaviour::OnEnable() {
  // The failure handler is in place before LoadAd, so even an immediate failure is noticed. The
  // base class comes last because its ToggleButton draws the caption from the fields set here.
  adverts->AddVideoListener(this);
  watched_ = adverts->rewardedVideo();
  noAdvert_ = false;
  if (watched_) {
    // The manager keeps a failed load to itself; the caption still says there is none.
    failedLoad_ = watched_->OnAdFailedToLoad.Subscribe([this] { AdFailedToLoad(); });
    watched_->LoadAd();
  }
  RefuelButtonBase::OnEnable();
}

void RewardedVideoButtonBehaviour::OnDisable() {
  // The pointer is compared before it is used, as the manager may have another video by now.
  if (watched_ && watched_ == adverts->rewardedVideo()) watched_->OnAdFailedToLoad.Unsubscribe(failedLoad_);
  watched_ = nullptr;
  adverts->RemoveVideoListener(this);
  RefuelButtonBase::OnDisable();
}

void RewardedVideoButtonBehaviour::OnClick() {
  Adverts::RewardedVideo* video = adverts->rewardedVideo();
  if (video && video->IsReady() && !Loading()) video->Show();
}

void RewardedVideoButtonBehaviour::AdClosed() {
  if (Adverts::RewardedVideo* video = adverts->rewardedVideo()) video->LoadAd();
  RefreshInterface();
}

void RewardedVideoButtonBehaviour::AdFailedToLoad() {
  noAdvert_ = true;
  ToggleButton();
}

// The reward named by the advert is ignored; PersistReward asks for the amount held in FuelState.
void RewardedVideoButtonBehaviour::AdRewarded(const std::string&, double) {
  retries = 0;
  ShowLoading(true);
  PersistReward();
}

void RewardedVideoButtonBehaviour::PersistReward() {
  if (const FuelState* fuel = FuelState::GetInstance())
    server->RefuelRewardedVideo(static_cast<std::int8_t>(fuel->GetRewardedFuelAmount()));
}

// The canister's time in the reply is left unused: an advert does not restart that wait.
void RewardedVideoButtonBehaviour::AddReward(std::int8_t a, std::uint16_t) {
  if (FuelState* fuel = FuelState::GetInstance()) fuel->AddAmount(a);
}

void RewardedVideoButtonBehaviour::ToggleButton() {
  const FuelState* fuel = FuelState::GetInstance();
  const Adverts::RewardedVideo* video = adverts ? adverts->rewardedVideo() : nullptr;
  const bool ready = video && video->IsReady();
  // A failed load stays in the caption until an advert is ready or the button is enabled again.
  if (ready) noAdvert_ = false;
  if (amount) amount->text = fuel ? "+" + std::to_string(fuel->GetRewardedFuelAmount()) : "";
  if (caption) caption->text = ready ? "Watch an advert" : noAdvert_ ? "No advert right now" : "Loading advert...";
  if (button) button->SetInteractable(ready && fuel && fuel->HasFreeCapacity(fuel->GetRewardedFuelAmount()) && !Loading());
}

void TimerButtonBehaviour::CountdownChange(const std::string& text) {
  if (timer) timer->text = text;
}

void FreeFuelButtonBehaviour::OnCreate() {
  if (countdown) {
    countdown->OnChange.Subscribe([this](const std::string& text) {
      if (timer) timer->CountdownChange(text);
    });
    countdown->OnDone.Subscribe([this] { ToggleButtons(); });
  }
}

void FreeFuelButtonBehaviour::OnEnable() {
  subscribed_ = FuelState::GetInstance();
  if (subscribed_) timerToken_ = subscribed_->OnTimerChange.Subscribe([this] { ToggleButtons(); });
  ToggleButtons();
}

void FreeFuelButtonBehaviour::OnDisable() {
  if (subscribed_ && subscribed_ == FuelState::GetInstance()) subscribed_->OnTimerChange.Unsubscribe(timerToken_);
  subscribed_ = nullptr;
}

void FreeFuelButtonBehaviour::ToggleButtons() {
  const FuelState* fuel = FuelState::GetInstance();
  // Without a tank the pour button is the one shown, but its own ToggleButton keeps it unusable.
  const bool ready = !fuel || fuel->GetRemainingCanisterTime() <= 0;
  if (pour) pour->gameObject().SetActive(ready);
  if (timer) timer->gameObject().SetActive(!ready);
  // Sync also raises OnChange, which fills the timer's text at once instead of on the next frame.
  if (!ready && countdown) countdown->Sync();
}

void BarrelAmount::OnEnable() {
  subscribed_ = FuelState::GetInstance();
  if (subscribed_) token_ = subscribed_->OnAmountChange.Subscribe([this](std::uint8_t a) { HandleAmountChange(a); });
  shown_ = from_ = to_ = subscribed_ ? subscribed_->GetAmount() : 0;
  // Marks the animation as finished, so the barrel opens on the current amount without counting up
  // to it.
  time_ = animationLength;
  Show();
}

void BarrelAmount::OnDisable() {
  if (subscribed_ && subscribed_ == FuelState::GetInstance()) subscribed_->OnAmountChange.Unsubscribe(token_);
  subscribed_ = nullptr;
}

void BarrelAmount::HandleAmountChange(std::uint8_t a) {
  // Starts from the number on screen, not the old target: if 3 to 5 is interrupted at 4 by a
  // change to 8, it runs on from 4 without a jump.
  from_ = shown_;
  to_ = a;
  time_ = 0;
}

void BarrelAmount::OnFrame() {
  if (time_ >= animationLength) return;
  time_ += engine().time().unscaledDeltaTime;
  // Capped at 1, so a late last frame lands on the target and not beyond it.
  const float t = animationLength > 0 ? std::min(1.0f, time_ / animationLength) : 1;
  shown_ = from_ + (to_ - from_) * t;
  Show();
}

void BarrelAmount::Show() {
  const FuelState* fuel = FuelState::GetInstance();
  if (!number) return;
  number->text = std::to_string(static_cast<int>(std::lround(shown_)));
  if (fuel) number->text += " / " + std::to_string(fuel->GetCapacity());
}

}  // namespace Fuel
}  // namespace Kestrix
