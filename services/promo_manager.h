#pragma once
// House promotions: full-screen pictures the game server serves, shown as one of the
// advert manager's interstitials. The manager fetches the next promotion once the
// player's server id is known, counts its start delay down in real time, and after each
// showing reports the view (and whether the picture was tapped) before fetching the next.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/texture.h"
#include "engine/event.h"
#include "engine/liveness.h"
#include "engine/singleton.h"
#include "services/advert_manager.h"

namespace Redirar {
class Api;
}

namespace Kestrix::Adverts {

struct Promo {
  std::uint32_t id = 0;
  std::string title;
  std::string description;
  std::string target;
  float duration = 0;  // seconds before the close button is shown
  float after = 0;     // seconds still to wait before it may be shown
  std::optional<Redirar::Texture> background;
};

enum class PromoState : std::int32_t {
  Empty = 0,
  Loading = 1,
  Loaded = 2,
  Appearing = 3,
  Waiting = 4,
  Closable = 5,
  Closed = 6,
  Clicked = 7,
};

// The promotion as an interstitial. Its view (labels, picture, close button) reads the
// state each frame; the view's buttons call Click and Close.
class PromoBehaviour final : public Interstitial {
 public:
  void LoadAd() override;
  void Show() override;
  bool IsReady() const override { return state == PromoState::Loaded; }

  // Real seconds since the last frame: the fade-in and the wait before the close button.
  void Update(float realDeltaTime);
  void Click();   // the picture, in Waiting or Closable
  void Close();   // the close button, in Closable or Clicked
  void Resume();  // the game came back from the background (after a click opened the target)

  bool CloseVisible() const { return state == PromoState::Closable || state == PromoState::Clicked; }
  bool TitleVisible() const { return config && !config->title.empty(); }
  bool DescriptionVisible() const { return config && !config->description.empty(); }
  // Seconds until the close button shows; 0 once it does.
  float TimeToClose() const;

  float appearTime = 0.4f;
  float overlayAlpha = 0;
  bool overlayBlocks = false;
  PromoState state = PromoState::Empty;
  std::optional<Promo> config;
  float time = 0;
  Redirar::Api* server = nullptr;
  // Opens the target; the desktop hands it to the system's browser.
  std::function<void(const std::string&)> openUrl;
  engine::Event<> OnPromoClicked;

 private:
  std::uint64_t load_ = 0;  // a reply for an older load is dropped
  engine::Liveness liveness_;
};

class PromoManager : public engine::Singleton<PromoManager>, public PromotionSource {
 public:
  bool HasPendingPromo() const override { return isPromoAvailable && promo.config && promo.config->after <= 0; }
  Interstitial& PromoInterstitial() override { return promo; }

  void Fetch();

  PromoBehaviour promo;
  bool isInitialized = false;
  bool isPromoLoading = false;
  bool isPromoAvailable = false;
  bool isPromoClicked = false;
  bool isVisible = false;  // the promotion's canvas is up
  float currentTimeScale = 1;
  bool stopped = false;  // a view report failed: no further promotions this run
  Redirar::Api* server = nullptr;

 protected:
  void OnSingletonCreate() override;
  void OnSingletonDestroy() override;
  void OnFrame() override;

 private:
  void Opened();
  void Closed();
  engine::EventToken opened_ = 0, closed_ = 0, clicked_ = 0;
  engine::Subscriptions background_;
  engine::Liveness liveness_;
};

}  // namespace Kestrix::Adverts
