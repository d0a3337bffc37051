/*
 * Turns a press on a locked track or level into an offer, and an accepted offer into a purchase.
 * The Offer methods pass CoinOffer both messages and a callback that leads to the matching Unlock
 * method. That method sends the request, and its reply handler either applies the unlock to the
 * player, offers the shop or offers a retry. Requests in flight share one counter that drives the
 * loading indicator.
 */
#include "economy/unlocks.h"

#include "api/api.h"
#include "api/transaction_records.h"
#include "engine/game_object.h"
#include "widgets/popups.h"
#include "model/track_price.h"
#include "services/analytics.h"
#include "startup/player_behaviour.h"

namespace Kestrix {

// Replaces the first occurrence of each placeholder; a text lacking one is left as it is there.
std::string FormatTrack(std::string text, const TrackData& track, std::uint32_t price) {
  if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, track.name);
  if (const auto at = text.find("{1}"); at != std::string::npos) text.replace(at, 3, TrackPrice(price).ToString());
  return text;
}

// Has to run before any unlock, as both Unlock methods use server without a null check.
void UnlockBehaviour::OnCreate() { server = &Redirar::Api::GetInstance(); }

// A count rather than a flag, because requests can overlap: with two in flight, the first reply
// lowers it to 1 and the indicator stays on. Every +1 needs its -1 in the reply handler.
void UnlockBehaviour::ShowLoading(int change) {
  waiting_ += change;
  if (loadingIndicator) loadingIndicator->SetActive(waiting_ > 0);
}

void UnlockBehaviour::OfferTrack(const TrackData& track, std::uint32_t price, Done unlocked, Done shop) {
  // The track and callbacks are captured by value, since the player answers after this call has
  // returned.
  offer_.Offer(*popups, player->HasCurrency(price), FormatTrack(texts.unlockingTrackMessage, track, price),
               FormatTrack(texts.insufficientFundsTrackMessage, track, price),
               price, [this, track, price, unlocked, shop] { UnlockTile(track, price, unlocked, shop); }, shop);
}

void UnlockBehaviour::OfferDifficulty(const Difficulty& difficulty, Done unlocked, Done shop) {
  const std::uint32_t price = difficulty.difficultyPrice;
  offer_.Offer(*popups, player->HasCurrency(price), FormatPrice(texts.unlockDifficultyMessage, price),
               FormatPrice(texts.insufficientFundsDifficultyMessage, price), price,
               [this, difficulty, unlocked, shop] { UnlockDifficulty(difficulty, unlocked, shop); }, shop);
}

void UnlockBehaviour::UnlockTile(const TrackData& track, std::uint32_t price, Done unlocked, Done shop) {
  // Shared by the offline and the server path. The player is changed and saved before unlocked
  // runs, so that callback sees the finished purchase.
  auto apply = [this, track, price, unlocked](std::int64_t balance) {
    player->UnlockTrack(track, price, balance);
    player->Persist();
    if (unlocked) unlocked();
  };
  // No reply means no balance to pass on, so kNotReported takes its place. Returning before
  // ShowLoading keeps the counter even.
  if (!server->authenticated()) return apply(Wallet::kNotReported);
  ShowLoading(+1);
  server->UnlockTrack(static_cast<std::uint32_t>(track.id), price,
                      liveness_.Guard([this, track, price, apply, unlocked, shop](const auto& reply) {
                        ShowLoading(-1);
                        if (reply.ok()) return apply(reply->coins);
                        if (reply.refusal == Redirar::Refusal::NotEnoughCoins)
                          return offer_.OfferShop(*popups, FormatTrack(texts.insufficientFundsTrackMessage, track, price), price, shop);
                        if (analytics) analytics->LogException("Failed to unlock track " + std::to_string(reply.code));
                        // A retry starts UnlockTile afresh, so it checks authenticated() again and
                        // counts as a new request.
                        popups->OpenConfirm(
                            texts.failedUnlockingMessage,
                            [this, track, price, unlocked, shop] { UnlockTile(track, price, unlocked, shop); }, nullptr);
                      }));
}

void UnlockBehaviour::UnlockDifficulty(const Difficulty& difficulty, Done unlocked, Done shop) {
  // Levels always go through the server, offline too (the request then fails and the
  // player may try again): a level bought locally could not be checked later.
  ShowLoading(+1);
  server->UnlockDifficulty(
      difficulty.id, difficulty.difficultyPrice,
      liveness_.Guard([this, difficulty, unlocked, shop](const auto& reply) {
        // Comes before the branches so that every outcome, including a retry, releases this
        // request's count.
        ShowLoading(-1);
        const std::uint32_t price = difficulty.difficultyPrice;
        if (reply.ok()) {
          player->UnlockDifficulty(difficulty, price, reply->coins);
          player->Persist();
          if (unlocked) unlocked();
          return;
        }
        if (reply.refusal == Redirar::Refusal::NotEnoughCoins)
          return offer_.OfferShop(*popups, FormatPrice(texts.insufficientFundsDifficultyMessage, price), price, shop);
        if (analytics) analytics->LogException("Failed to unlock difficulty " + std::to_string(reply.code));
        popups->OpenConfirm(
            texts.failedUnlockingMessage, [this, difficulty, unlocked, shop] { UnlockDifficulty(difficulty, unlocked, shop); },
            nullptr);
      }));
}

}  // namespace Kestrix
