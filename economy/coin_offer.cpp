/*
 * Asks the player before a purchase, or offers the shop when the coins fall short, noting the
 * price that could not be paid.
 */
#include "economy/coin_offer.h"

#include <chrono>

#include "economy/sales.h"
#include "widgets/popups.h"
#include "model/track_price.h"

namespace Kestrix {

// Only the first "{0}" is replaced; a text without one comes back unchanged.
std::string FormatPrice(std::string text, std::uint32_t price) {
  if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, TrackPrice(price).ToString());
  return text;
}

void CoinOffer::Offer(Redirar::PopupsBehaviour& popups, bool affordable, const std::string& question,
                      const std::string& shortText, std::uint32_t price, Done buy, Done shop) {
  if (!affordable) return OfferShop(popups, shortText, price, std::move(shop));
  popups.OpenConfirm(question, std::move(buy), nullptr);
}

void CoinOffer::OfferShop(Redirar::PopupsBehaviour& popups, const std::string& text, std::uint32_t price, Done shop) {
  // The price and time are recorded before the popup opens, so they are kept even when the player
  // declines the shop.
  last_.amount = price;
  last_.timestamp = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  // What was missing prepares a sale sized to cover it.
  Sales::GetInstance().SetInsufficientFundsNow(price);
  popups.OpenConfirm(text, std::move(shop), nullptr);
}

}  // namespace Kestrix
