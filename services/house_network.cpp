/*
 * Plays the game server's promotions as rewarded videos. A load fetches the next promotion and
 * then its picture, and only the picture's arrival makes the video ready. Showing starts a clock
 * that the frame update moves; when it runs out the reward is paid and the video closes, while an
 * early close skips the reward.
 */
#include "services/house_network.h"

#include <algorithm>
#include <cmath>

#include "api/api.h"
#include "api/promo_records.h"
#include "engine/engine.h"

namespace Kestrix::Adverts {

void HouseRewardedVideo::LoadAd() {
  // A load in flight, or a video already loaded or still playing, is left alone without an event;
  // a missing server reports failure.
  if (requested_ || loaded_ || !server) {
    if (!server) OnAdFailedToLoad();
    return;
  }
  requested_ = true;
  OnAdRequested();
  server->NextPromo(liveness_.Guard([this](const Redirar::Reply<Redirar::NextPromoResponseData>& next) {
    if (!next.ok() || next->promo.empty()) return Failed();
    const Redirar::PromoResponseData& first = next->promo.front();
    Promo p;
    p.id = first.id;
    p.title = first.title;
    p.description = first.body;
    p.target = first.target;
    // Milliseconds to seconds: 15000 gives 15.
    p.duration = static_cast<float>(first.duration) * 0.001f;
    promo_ = std::move(p);
    server->PromoBackground(first.id, liveness_.Guard([this](const Redirar::TextureResponse& picture) {
      if (!promo_) return;
      if (!picture.ok()) return Failed();
      promo_->background = picture.tex;
      requested_ = false;
      loaded_ = true;
      OnAdLoaded();
    }));
  }));
}

void HouseRewardedVideo::Failed() {
  requested_ = false;
  loaded_ = false;
  promo_.reset();
  OnAdFailedToLoad();
}

void HouseRewardedVideo::Show() {
  if (!IsReady()) return;
  playing_ = true;
  time_ = 0;
  // The server's record that this advert began, which its reward is claimed with.
  if (server && promo_) server->RequestAdvertToken(promo_->id);
  OnAdStarted();
}

float HouseRewardedVideo::Length() const {
  // With the minimum at 10, a 5 second promotion plays for 10 and a 15 second one for 15.
  return std::max(minimumLength, promo_ ? promo_->duration : 0.0f);
}

int HouseRewardedVideo::SecondsLeft() const {
  if (!playing_) return 0;
  // Rounded up, so 9.2 of 10 seconds played still shows 1.
  return static_cast<int>(std::ceil(std::max(0.0f, Length() - time_)));
}

void HouseRewardedVideo::Update(float dt) {
  if (!playing_) return;
  time_ += dt;
  if (time_ < Length()) return;
  // State is cleared before the events, so a handler that calls LoadAd again gets past its guard.
  playing_ = false;
  loaded_ = false;
  promo_.reset();
  // The reward comes before the close, as a network's would.
  OnAdRewarded(rewardType, rewardAmount);
  OnAdClosed();
}

void HouseRewardedVideo::Close() {
  if (!playing_) return;
  playing_ = false;
  loaded_ = false;
  promo_.reset();
  OnAdClosed();
}

void HouseNetwork::OnSingletonCreate() {
  if (!video.server) video.server = &Redirar::Api::GetInstance();
}

void HouseNetwork::OnFrame() { video.Update(engine().time().unscaledDeltaTime); }

void InstallHouseAdverts() {
  auto& manager = AdvertManager::GetInstance();
  manager.SetProvider(&HouseNetwork::GetInstance());
  manager.SetPromotions(&PromoManager::GetInstance());
}

}  // namespace Kestrix::Adverts
