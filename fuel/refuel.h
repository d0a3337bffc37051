#pragma once
// The refuel screen's parts. The tank changes only by what the server confirmed: the
// free canister ("timer" source) once its timer has run out, and a rewarded advert
// ("rewardedVideo" source) once it was watched to the end. Each button owns its own
// request component, shows a loading mark from its click to the final outcome, and
// retries a failed request a few times; a refusal (tank full, canister not ready) ends it.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/liveness.h"
#include "fuel/countdown.h"
#include "fuel/fuel_gate.h"
#include "fuel/fuel_source_list.h"
#include "widgets/popups.h"
#include "services/advert_manager.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace Redirar {
class Api;
struct RefuelResponseData;
template <class T>
struct Reply;
}  // namespace Redirar

namespace Kestrix {

class FuelState;

// The free canister's timer, counted in real time from what the fuel state says is left.
class CanisterCountdownBehaviour : public engine::BaseBehaviour {
 public:
  // Restarts from the fuel state (on start, on enable, and when the timer was set anew).
  void Sync();
  std::uint32_t GetTotalSeconds() const { return countdown.GetTotalSeconds(); }

  Countdown countdown;
  engine::Event<const std::string&> OnChange;
  engine::Event<> OnDone;

 protected:
  void OnStart() override { Sync(); }
  // A game back from the background counts from the fuel state again, not from the
  // frames it did not run.
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  engine::Subscriptions background_;
};

// The fuel screens' once-a-second pulse: the canister's remaining whole seconds, counted
// in game time, for whatever shows them more calmly than the every-frame countdown text.
class FuelSystemBehaviour : public engine::BaseBehaviour {
 public:
  explicit FuelSystemBehaviour(CanisterCountdownBehaviour* countdown) : countdown(countdown) {}

  float updateFrequency = 1;
  float timeSinceLastUpdate = 0;
  CanisterCountdownBehaviour* countdown;
  engine::Event<std::uint32_t> OnCountdownUpdate;

 protected:
  // A screen that opens tells the seconds on its first frame, not a second later.
  void OnEnable() override { timeSinceLastUpdate = updateFrequency; }
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override { return {{"countdown", countdown != nullptr}}; }
};

namespace Fuel {

class ServerRefuelingBehaviour : public engine::BaseBehaviour {
 public:
  ServerRefuelingBehaviour();
  void RefuelTimer(std::int8_t amount);
  void RefuelRewardedVideo(std::int8_t amount);
  void Refuel(std::int8_t amount, std::uint32_t source, std::string advertToken = {});
  void Refueled(const Redirar::Reply<Redirar::RefuelResponseData>& reply);

  const FuelSourceListBehaviour* fuelSourceList = nullptr;
  Redirar::Api* server = nullptr;
  engine::Event<std::int8_t, std::uint16_t> OnRefueled;
  engine::Event<> OnFullCapacity;
  engine::Event<> OnRefuelFailed;

 private:
  FuelSources Sources() const { return fuelSourceList ? fuelSourceList->sources : ShippedFuelSources(); }
  engine::Liveness liveness_;
};

// What the pour and advert buttons share: the request, its loading mark and its retries.
class RefuelButtonBase : public engine::BaseBehaviour {
 public:
  RefuelButtonBase(engine::Button* button, engine::GameObject* loading, engine::Text* amount,
                   ServerRefuelingBehaviour* server)
      : loading(loading), amount(amount), button(button), server(server) {}

  virtual void OnClick() = 0;
  virtual void ToggleButton() = 0;
  void HandleAmountChange(std::uint8_t) { ToggleButton(); }
  void FullCapacity();
  bool Loading() const;

  engine::GameObject* loading;
  engine::Text* amount;
  engine::Button* button;
  ServerRefuelingBehaviour* server;
  std::uint8_t maxReties = 3;
  float retriesDelay = 2;
  std::uint8_t retries = 0;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void ShowLoading(bool shown);
  // Counts a failure and sends again after the delay, or gives up.
  void Failed(std::function<void()> again);
  virtual void Confirmed(std::int8_t amount, std::uint16_t freeAfter) = 0;
  virtual void RequestFailed() = 0;
  std::vector<Dependency> Dependencies() const override {
    return {{"button", button != nullptr}, {"server", server != nullptr}};
  }

 private:
  FuelState* subscribed_ = nullptr;
  engine::EventToken amountToken_ = 0, refueled_ = 0, full_ = 0, failed_ = 0;
};

class PourButtonBehaviour : public RefuelButtonBase {
 public:
  using RefuelButtonBase::RefuelButtonBase;
  void OnClick() override;
  void PersistPour();
  void RetryPersistPour() { PersistPour(); }
  void PourFuel(std::int8_t amount, std::uint16_t freeAfter);
  void ToggleButton() override;

 protected:
  void Confirmed(std::int8_t a, std::uint16_t freeAfter) override { PourFuel(a, freeAfter); }
  void RequestFailed() override {
    Failed([this] { RetryPersistPour(); });
  }
};

class RewardedVideoButtonBehaviour : public RefuelButtonBase, public Adverts::RewardedVideoListener {
 public:
  using RefuelButtonBase::RefuelButtonBase;
  void OnClick() override;
  void AdLoaded() override { RefreshInterface(); }
  void AdClosed() override;
  void AdRewarded(const std::string& reward, double amount) override;
  void AdFailedToLoad() override;
  void RefreshInterface() override { ToggleButton(); }
  void PersistReward();
  void RetryPersistReward() { PersistReward(); }
  void AddReward(std::int8_t amount, std::uint16_t freeAfter);
  void ToggleButton() override;

  Adverts::AdvertManager* adverts = nullptr;
  engine::Text* caption = nullptr;  // says whether an advert is there to watch

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void Confirmed(std::int8_t a, std::uint16_t freeAfter) override { AddReward(a, freeAfter); }
  void RequestFailed() override {
    Failed([this] { RetryPersistReward(); });
  }

 private:
  bool noAdvert_ = false;
  Adverts::RewardedVideo* watched_ = nullptr;
  engine::EventToken failedLoad_ = 0;
};

class TimerButtonBehaviour : public engine::BaseBehaviour {
 public:
  TimerButtonBehaviour(engine::Text* timer, engine::Button* button) : timer(timer), button(button) {}
  void CountdownChange(const std::string& text);
  void OnClick() {}

  engine::Text* timer;
  engine::Button* button;
};

// Shows the pour button while the canister is ready, else the timer counting down to it.
class FreeFuelButtonBehaviour : public engine::BaseBehaviour {
 public:
  FreeFuelButtonBehaviour(PourButtonBehaviour* pour, TimerButtonBehaviour* timer, CanisterCountdownBehaviour* countdown)
      : pour(pour), timer(timer), countdown(countdown) {}
  void ToggleButtons();

  PourButtonBehaviour* pour;
  TimerButtonBehaviour* timer;
  CanisterCountdownBehaviour* countdown;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"pour", pour != nullptr}, {"timer", timer != nullptr}, {"countdown", countdown != nullptr}};
  }

 private:
  FuelState* subscribed_ = nullptr;
  engine::EventToken timerToken_ = 0;
};

// The tank's amount, counting up or down to a new amount over `animationLength` seconds.
class BarrelAmount : public engine::BaseBehaviour {
 public:
  explicit BarrelAmount(engine::Text* number) : number(number) {}
  void HandleAmountChange(std::uint8_t amount);
  float Shown() const { return shown_; }

  float animationLength = 0.6f;
  engine::Text* number;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  void Show();
  float shown_ = 0, from_ = 0, to_ = 0, time_ = 0;
  FuelState* subscribed_ = nullptr;
  engine::EventToken token_ = 0;
};

}  // namespace Fuel

// The refuel screen as the fuel gate and the header's fuel button open it.
class RefuelPopupBehaviour : public Redirar::BasePopupBehaviour, public RefuelScreen {
 public:
  void OpenRefuel() override { Open(); }
};

}  // namespace Kestrix
