#pragma once
// The free-coins button: claimable once the server's timer has run out, by watching a
// rewarded advert to its end; the server then grants the coins (the wallet takes the
// balance its reply reports) and restarts its timer.
// Until then the button shows the time left. A 422 (claimed too early) ends the claim
// with nothing credited; other failures are tried again a few times.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/liveness.h"
#include "fuel/countdown.h"
#include "services/advert_manager.h"

class PlayerBehaviour;

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace Redirar {
class Api;
struct FreeCoinsRewarded;
template <class T>
struct Reply;
}  // namespace Redirar

namespace Kestrix {
class FreeCoinsState;
namespace Fuel {
class TimerButtonBehaviour;
}
}  // namespace Kestrix

namespace Kestrix::FreeCoins {

class ServerFreeCoinsBehaviour : public engine::BaseBehaviour {
 public:
  ServerFreeCoinsBehaviour();
  void RewardFreeCoins();

  Redirar::Api* server;
  // The coins granted, the seconds until the next claim, and the balance after the
  // claim (-1 from a server that does not say).
  engine::Event<std::uint16_t, std::uint32_t, std::int64_t> OnRewarded;
  engine::Event<> OnLimitExceeded;
  engine::Event<> OnRewardFailed;

 private:
  void Rewarded(const Redirar::Reply<Redirar::FreeCoinsRewarded>& reply);
  engine::Liveness liveness_;
};

class ClaimButtonBehaviour : public engine::BaseBehaviour, public Adverts::RewardedVideoListener {
 public:
  ClaimButtonBehaviour(engine::Button* button, engine::Text* label, engine::GameObject* loading,
                       ServerFreeCoinsBehaviour* server, PlayerBehaviour* player)
      : label(label), server(server), player(player), loading(loading), button(button) {}

  void OnClick();
  void AdLoaded() override { RefreshInterface(); }
  void AdClosed() override;
  void AdRewarded(const std::string& reward, double amount) override;
  void AdFailedToLoad() override;
  void RefreshInterface() override;
  bool Loading() const;

  engine::Text* label;
  std::string claimText = "Free coins";
  std::string loadingText = "Loading advert...";
  std::string noAdvertText = "No advert right now";
  ServerFreeCoinsBehaviour* server;
  PlayerBehaviour* player;
  engine::GameObject* loading;
  engine::Button* button;
  std::uint8_t maxReties = 3;
  float retriesDelay = 2;
  std::uint8_t retries = 0;
  Adverts::AdvertManager* adverts = nullptr;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"button", button != nullptr}, {"server", server != nullptr}, {"player", player != nullptr}};
  }

 private:
  void ShowLoading(bool shown);
  void Rewarded(std::uint16_t amount, std::uint32_t freeAfter, std::int64_t balance);
  void Failed();
  bool noAdvert_ = false;
  Adverts::RewardedVideo* watched_ = nullptr;
  engine::EventToken failedLoad_ = 0, rewarded_ = 0, limit_ = 0, failed_ = 0;
};

// The time left until the next claim, counted in game time, its text sent every physics step.
class CountdownBehaviour : public engine::BaseBehaviour {
 public:
  void Sync();

  Countdown countdown;
  engine::Event<const std::string&> OnChange;
  engine::Event<> OnDone;

 protected:
  void OnStart() override { Sync(); }
  void OnEnable() override { Sync(); }
  void OnDisable() override { countdown.Stop(); }
  void OnPhysicsStep() override;
};

class FreeCoinsAmountBehaviour : public engine::BaseBehaviour {
 public:
  explicit FreeCoinsAmountBehaviour(engine::Text* amount) : amount(amount) {}
  engine::Text* amount;
  std::string format = "+{0}";

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show(std::uint16_t coins);
  FreeCoinsState* subscribed_ = nullptr;
  engine::EventToken token_ = 0;
};

// Shows the claim button while a claim is possible, else the timer counting down to it.
class FreeCoinsButtonBehaviour : public engine::BaseBehaviour {
 public:
  FreeCoinsButtonBehaviour(ClaimButtonBehaviour* claim, Fuel::TimerButtonBehaviour* timer, CountdownBehaviour* countdown,
                           engine::GameObject* container)
      : claim(claim), timer(timer), countdown(countdown), container(container) {}
  void Toggle();

  ClaimButtonBehaviour* claim;
  Fuel::TimerButtonBehaviour* timer;
  CountdownBehaviour* countdown;
  engine::GameObject* container;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"claim", claim != nullptr}, {"timer", timer != nullptr}, {"countdown", countdown != nullptr}};
  }

 private:
  FreeCoinsState* subscribed_ = nullptr;
  engine::EventToken token_ = 0;
};

}  // namespace Kestrix::FreeCoins
