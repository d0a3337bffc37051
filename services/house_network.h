#pragma once
// The desktop's advert network is our own: house promotions from the game server.
// Interstitials come through the promotion manager, so the network's own interstitial
// never loads; its rewarded video is a promotion shown for its full length with a
// countdown, paying out only when watched to the end.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/liveness.h"
#include "engine/singleton.h"
#include "services/advert_manager.h"
#include "services/promo_manager.h"

namespace Redirar {
class Api;
}

namespace Kestrix::Adverts {

class NoNetworkInterstitial final : public Interstitial {
 public:
  void LoadAd() override { OnAdFailedToLoad(); }
  void Show() override { OnAdClosed(); }
  bool IsReady() const override { return false; }
};

class HouseRewardedVideo final : public RewardedVideo {
 public:
  void LoadAd() override;
  void Show() override;
  bool IsReady() const override { return loaded_ && !playing_; }

  void Update(float realDeltaTime);
  // Closed before the end: no reward.
  void Close();

  bool Playing() const { return playing_; }
  float Length() const;
  // Whole seconds left, for the countdown.
  int SecondsLeft() const;
  const std::optional<Promo>& Shown() const { return promo_; }

  float minimumLength = 10;  // a promotion that asks for less still plays this long
  std::string rewardType = "video";
  double rewardAmount = 1;
  Redirar::Api* server = nullptr;

 private:
  void Failed();
  bool requested_ = false;
  bool loaded_ = false;
  bool playing_ = false;
  float time_ = 0;
  std::optional<Promo> promo_;
  engine::Liveness liveness_;
};

class HouseNetwork : public engine::Singleton<HouseNetwork>, public Provider {
 public:
  Interstitial& GetInterstitial() override { return interstitial; }
  RewardedVideo& GetRewardedVideo() override { return video; }

  NoNetworkInterstitial interstitial;
  HouseRewardedVideo video;

 protected:
  void OnSingletonCreate() override;
  void OnFrame() override;
};

// Puts the house network and promotions under the advert manager.
void InstallHouseAdverts();

}  // namespace Kestrix::Adverts
