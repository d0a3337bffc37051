#pragma once
// The two questions before coins are spent, the same for a track, a level or a piece of
// the car's look: a player whose coins cover the price is asked to confirm, and one
// whose coins fall short (by the local balance, or by the server's 402 when another
// device spent them) is offered the coin shop. The price that could not be paid is kept
// for the sales offers.
#include <cstdint>
#include <functional>
#include <string>

namespace Redirar {
class PopupsBehaviour;
}

namespace Kestrix {

// The purchase that last failed for lack of coins, for the sales offers.
struct InsufficientFunds {
  std::uint32_t amount = 0;
  std::uint64_t timestamp = 0;  // seconds since 1970-01-01 00:00 UTC
  static InsufficientFunds CreateEmpty() { return {}; }
};

class CoinOffer {
 public:
  using Done = std::function<void()>;

  // Affordable: `question`, whose yes runs `buy`. Otherwise the shop offer with `shortText`.
  void Offer(Redirar::PopupsBehaviour& popups, bool affordable, const std::string& question,
             const std::string& shortText, std::uint32_t price, Done buy, Done shop);
  // Remembers `price` and asks `text`; yes runs `shop`.
  void OfferShop(Redirar::PopupsBehaviour& popups, const std::string& text, std::uint32_t price, Done shop);
  const InsufficientFunds& LastInsufficientFunds() const { return last_; }

 private:
  InsufficientFunds last_;
};

// "{0}" in `text` becomes the price as every price is shown ("1 500").
std::string FormatPrice(std::string text, std::uint32_t price);

}  // namespace Kestrix
