/*
 * Sells tracks and difficulty levels: the price is checked against the local balance, the player
 * is asked, the server is charged and the purchase is then booked locally. OfferTrack and
 * OfferDifficulty end in a dialog whose acceptance calls UnlockTile or UnlockDifficulty. Their
 * replies book the purchase, turn to OfferShop on a 402, or offer a retry that calls the same
 * method with the same arguments. OnCreate has to run first, as it sets the server pointer.
 */
#include "economy/unlocks.h"

#include <chrono>

#include "api/api.h"
#include "engine/game_object.h"
#include "menus/popups.h"
#include "progress/track_price.h"
#include "services/analytics.h"
#include "startup/player_behaviour.h"

namespace Kestrix {

std::string FormatPrice(std::string text, std::uint32_t price) {
  // Only the first "{0}" is replaced, and a text without one is returned unchanged.
  if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, TrackPrice(price).ToString());
  return text;
}

void UnlockBehaviour::OnCreate() { server = &Redirar::Api::GetInstance(); }

void UnlockBehaviour::ShowLoading(int change) {
  // Counts open requests instead of switching on and off, so with two purchases under way the
  // indicator stays until the second reply. Every +1 needs exactly one -1.
  waiting_ += change;
  if (loadingIndicator) loadingIndicator->SetActive(waiting_ > 0);
}

void UnlockBehaviour::OfferShop(const std::string& text, std::uint32_t price, Done shop) {
  // Recorded before the dialog opens, so the missed purchase is remembered even if the player
  // declines the shop.
  lastInsufficientFunds_.amount = price;
  lastInsufficientFunds_.timestamp = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  popups->OpenConfirm(text, std::move(shop), nullptr);
}

void UnlockBehaviour::OfferTrack(const TrackData& track, std::uint32_t price, Done unlocked, Done shop) {
  if (!player->HasCurrency(price)) return OfferShop(texts.insufficientFundsTrackMessage, price, std::move(shop));
  // The dialog is answered after this call has returned, so its handler holds copies of the track
  // and the callbacks, not references.
  popups->OpenConfirm(
      texts.unlockingTrackMessage,
      [this, track, price, unlocked = std::move(unlocked), shop = std::move(shop)] { UnlockTile(track, price, unlocked, shop); },
      nullptr);
}

void UnlockBehaviour::OfferDifficulty(const Difficulty& difficulty, Done unlocked, Done shop) {
  const std::uint32_t price = difficulty.difficultyPrice;
  if (!player->HasCurrency(price))
    return OfferShop(FormatPrice(texts.insufficientFundsDifficultyMessage, price), price, std::move(shop));
  popups->OpenConfirm(
      FormatPrice(texts.unlockDifficultyMessage, price),
      [this, difficulty, unlocked = std::move(unlocked), shop = std::move(shop)] {
        UnlockDifficulty(difficulty, unlocked, shop);
      },
      nullptr);
}

void UnlockBehaviour::UnlockTile(const TrackData& track, std::uint32_t price, Done unlocked, Done shop) {
  // The purchase is stored before `unlocked` runs, so the callback finds the new balance and track
  // in place.
  auto apply = [this, track, price, unlocked] {
    player->UnlockTrack(track, price);
    player->Persist();
    if (unlocked) unlocked();
  };
  // Returns before ShowLoading, since no reply would come to take the count down again.
  if (!server->authenticated()) return apply();
  ShowLoading(+1);
  server->UnlockTrack(static_cast<std::uint32_t>(track.id), price,
                      [this, alive = alive_, track, price, apply, unlocked, shop](const Redirar::Response& reply) {
                        // The captured copy of alive_ keeps the flag readable after the behaviour
                        // is gone; no member may be touched before this check.
                        if (!*alive) return;
                        ShowLoading(-1);
                        if (reply.code == 201) return apply();
                        if (reply.code == 402)
                          return OfferShop(texts.insufficientFundsTrackMessage, price, shop);
                        if (analytics) analytics->LogException("Failed to unlock track " + std::to_string(reply.code));
                        popups->OpenConfirm(
                            texts.failedUnlockingMessage,
                            [this, track, price, unlocked, shop] { UnlockTile(track, price, unlocked, shop); }, nullptr);
                      });
}

void UnlockBehaviour::UnlockDifficulty(const Difficulty& difficulty, Done unlocked, Done shop) {
  // Levels always go through the server, offline too (the request then fails and the
  // player may try again): a level bought locally could not be checked later.
  ShowLoading(+1);
  server->UnlockDifficulty(
      difficulty.id, difficulty.difficultyPrice,
      [this, alive = alive_, difficulty, unlocked, shop](const Redirar::Response& reply) {
        if (!*alive) return;
        ShowLoading(-1);
        const std::uint32_t price = difficulty.difficultyPrice;
        if (reply.code == 201) {
          player->UnlockDifficulty(difficulty, price);
          player->Persist();
          if (unlocked) unlocked();
          return;
        }
        if (reply.code == 402)
          return OfferShop(FormatPrice(texts.insufficientFundsDifficultyMessage, price), price, shop);
        if (analytics) analytics->LogException("Failed to unlock difficulty " + std::to_string(reply.code));
        popups->OpenConfirm(
            texts.failedUnlockingMessage, [this, difficulty, unlocked, shop] { UnlockDifficulty(difficulty, unlocked, shop); },
            nullptr);
      });
}

}  // namespace Kestrix
