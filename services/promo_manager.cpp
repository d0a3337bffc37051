/*
 * Fetches promotions one at a time and steps each through loading, fading in, waiting, and
 * closing. The manager fills the behaviour's config from the server's reply, and LoadAd then
 * fetches the picture for it. The behaviour's events lead back to the manager: opening stops game
 * time, and closing restores it, reports the view and, once that is recorded, fetches the next
 * promotion.
 */
#include "services/promo_manager.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "api/api.h"
#include "api/promo_records.h"
#include "engine/device.h"
#include "engine/engine.h"

namespace Kestrix::Adverts {

void PromoBehaviour::LoadAd() {
  if (!config || !server) {
    state = PromoState::Empty;
    OnAdFailedToLoad();
    return;
  }
  state = PromoState::Loading;
  // Each load gets its own number: after a second call load_ is 2, so the reply to load 1 no
  // longer matches and is dropped.
  const std::uint64_t load = ++load_;
  server->PromoBackground(config->id, liveness_.Guard([this, load](const Redirar::TextureResponse& reply) {
    // The state check covers a config replaced meanwhile: Fetch sets Empty without changing load_,
    // and the old picture must not land on the new promotion.
    if (load != load_ || state != PromoState::Loading) return;
    if (!reply.ok() || !config) {
      spdlog::warn("Promotion {}: no picture to show ({})", config ? config->id : 0, reply.reason);
      state = PromoState::Empty;
      OnAdFailedToLoad();
      return;
    }
    config->background = reply.tex;
    state = PromoState::Loaded;
    OnAdLoaded();
  }));
}

void PromoBehaviour::Show() {
  if (state != PromoState::Loaded) return;
  time = 0;
  overlayAlpha = 1;
  overlayBlocks = true;
  state = PromoState::Appearing;
  OnAdOpened();
}

void PromoBehaviour::Update(float dt) {
  if (state == PromoState::Appearing) {
    time += dt;
    // With appearTime 0.4, 0.1 seconds in gives an alpha of 0.75. An appearTime of zero or less
    // ends the fade on the first update.
    overlayAlpha = appearTime > 0 ? 1 - std::clamp(time / appearTime, 0.0f, 1.0f) : 0;
    if (overlayAlpha <= 0) {
      // The clock restarts, so the promotion's duration counts from the end of the fade.
      time = 0;
      overlayBlocks = false;
      state = PromoState::Waiting;
    }
  } else if (state == PromoState::Waiting) {
    time += dt;
    if (!config || time >= config->duration) {
      time = 0;
      state = PromoState::Closable;
    }
  }
}

float PromoBehaviour::TimeToClose() const {
  // The fade is not included: until it ends the full duration is returned, and the countdown
  // starts after it.
  if (state == PromoState::Appearing) return config ? config->duration : 0;
  if (state == PromoState::Waiting && config) return std::max(0.0f, config->duration - time);
  return 0;
}

void PromoBehaviour::Click() {
  if (state != PromoState::Waiting && state != PromoState::Closable) return;
  // Set before the target opens, because Resume closes the promotion only from Clicked. It also
  // makes a second click do nothing.
  state = PromoState::Clicked;
  OnPromoClicked();
  if (openUrl && config) openUrl(config->target);
}

void PromoBehaviour::Close() {
  if (state != PromoState::Closable && state != PromoState::Clicked) return;
  state = PromoState::Closed;
  OnAdClosed();
}

void PromoBehaviour::Resume() {
  if (state != PromoState::Clicked) return;
  state = PromoState::Closed;
  OnAdClosed();
}

void PromoManager::OnSingletonCreate() {
  if (!server) server = &Redirar::Api::GetInstance();
  promo.server = server;
  opened_ = promo.OnAdOpened.Subscribe([this] { Opened(); });
  closed_ = promo.OnAdClosed.Subscribe([this] { Closed(); });
  clicked_ = promo.OnPromoClicked.Subscribe([this] { isPromoClicked = true; });
  // A clicked promotion took the player to its page; coming back closes it.
  background_.Add(engine::ApplicationPause(), [this](bool paused) {
    if (!paused) promo.Resume();
  });
}

void PromoManager::OnSingletonDestroy() {
  liveness_.End();
  promo.OnAdOpened.Unsubscribe(opened_);
  promo.OnAdClosed.Unsubscribe(closed_);
  promo.OnPromoClicked.Unsubscribe(clicked_);
  background_.Clear();
}

void PromoManager::OnFrame() {
  // Tried each frame until a reply sets isInitialized; Fetch itself turns away calls while one is
  // in flight.
  if (!isInitialized && !stopped && server && server->UserId() != 0) Fetch();
  // Unscaled, because Opened sets the time scale to 0 and the fade and countdown must still run.
  const float dt = engine().time().unscaledDeltaTime;
  if (isPromoAvailable && promo.config && promo.config->after > 0)
    promo.config->after = std::max(0.0f, promo.config->after - dt);
  promo.Update(dt);
}

void PromoManager::Fetch() {
  if (isPromoLoading || !server) return;
  isPromoClicked = false;
  isPromoLoading = true;
  isPromoAvailable = false;
  server->NextPromo(liveness_.Guard([this](const Redirar::Reply<Redirar::NextPromoResponseData>& next) {
    isPromoAvailable = false;
    if (next.ok()) {
      if (!next->promo.empty()) {
        const Redirar::PromoResponseData& first = next->promo.front();
        Promo p;
        p.id = first.id;
        p.title = first.title;
        p.description = first.body;
        p.target = first.target;
        p.duration = static_cast<float>(first.duration) * 0.001f;
        p.after = static_cast<float>(first.after) * 0.001f;
        promo.config = std::move(p);
        // The new promotion has no picture yet, so it must go through LoadAd before Show accepts
        // it.
        promo.state = PromoState::Empty;
        isPromoAvailable = true;
      }
    }
    // Set for a failed or empty reply too, which keeps OnFrame from asking again every frame.
    isInitialized = true;
    isPromoLoading = false;
  }));
}

void PromoManager::Opened() {
  // The game stands still behind the promotion.
  currentTimeScale = engine().time().timeScale;
  engine().time().timeScale = 0;
  isVisible = true;
}

void PromoManager::Closed() {
  engine().time().timeScale = currentTimeScale;
  isVisible = false;
  isPromoAvailable = false;
  // Taken before the config is cleared, since the report needs it.
  const std::int32_t id = promo.config ? static_cast<std::int32_t>(promo.config->id) : 0;
  promo.config.reset();
  if (!server) return;
  // The click flag goes out with this report; the Fetch after it resets the flag for the next
  // promotion.
  server->PromoView(id, isPromoClicked, liveness_.Guard([this](const Redirar::Response& reply) {
    if (reply.ok()) {
      isInitialized = true;
      Fetch();
    } else {
      spdlog::error("Promotion view not recorded ({}): {}", reply.code, reply.reason);
      stopped = true;
    }
  }));
}

}  // namespace Kestrix::Adverts
