#pragma once
// The house adverts on screen: the interstitial (a promotion over the whole screen whose
// close button comes after its viewing time; tapping the picture opens its target) and
// the rewarded video (a promotion played for its full length under a countdown, with a
// skip that forfeits the reward). Both live on a canvas of the process scene above every
// scene's popups, so an advert asked for by one scene outlives the scene change it holds up.
#include <cstdint>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/engine.h"
#include "widgets/popups.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace Kestrix::Adverts {

class PromoManager;
class HouseRewardedVideo;
struct Promo;

class AdvertPopupBehaviour : public Redirar::BasePopupBehaviour {
 public:
  // Fills the texts and the picture from a promotion; the picture fits `pictureArea`.
  void ShowPromo(const Promo& promo);

  engine::Image* picture = nullptr;
  engine::Button* pictureButton = nullptr;
  engine::Text* title = nullptr;
  engine::Text* description = nullptr;
  engine::Text* note = nullptr;  // when the close button comes, or the countdown
  engine::Button* close = nullptr;
  engine::Image* fade = nullptr;  // the promotion fades in from black
  engine::Vector2 pictureArea{1040, 500};
  std::uint32_t shownPromo = 0;
};

// Opens and closes the two screens as the promotion manager and the rewarded video
// run, and keeps their countdowns and close buttons up to date.
class AdvertScreensBehaviour : public engine::BaseBehaviour {
 public:
  AdvertScreensBehaviour(PromoManager* promos, HouseRewardedVideo* video, AdvertPopupBehaviour* interstitial,
                         AdvertPopupBehaviour* rewarded)
      : promos(promos), video(video), interstitial(interstitial), rewarded(rewarded) {}

  PromoManager* promos;
  HouseRewardedVideo* video;
  AdvertPopupBehaviour* interstitial;
  AdvertPopupBehaviour* rewarded;

 protected:
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"promos", promos != nullptr}, {"video", video != nullptr}};
  }

 private:
  void UpdateInterstitial();
  void UpdateRewarded();
};

// Builds the two screens into `scene` (the process scene), over the promotion manager
// and the house network's rewarded video.
AdvertScreensBehaviour& BuildAdvertScreens(engine::Scene& scene, PromoManager& promos, HouseRewardedVideo& video);

}  // namespace Kestrix::Adverts
