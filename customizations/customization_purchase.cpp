/*
 * Puts the coin offer in front of the shop and turns the shop's answers back into screen changes.
 * Each purchase runs through Buy, which asks the player, raises the wait and sends; one of the
 * shop's events then drops the wait and passes the result on. The handlers capture `this`, so the
 * object must stay where it was built.
 */
#include "customizations/customization_purchase.h"

#include "engine/game_object.h"
#include "startup/player_behaviour.h"
#include "widgets/popups.h"

namespace Kestrix::Customizations {

CustomizationPurchase::CustomizationPurchase(Redirar::Api& api, PlayerState* state, PlayerBehaviour* player,
                                             Screen screen, Bought bought)
    : player_(player), screen_(screen) {
  // Leaves shop_ null, which Buy checks before anything else.
  if (!state || !player) return;
  Wallet wallet{[p = player] { return p->currency(); }, [p = player](std::uint32_t paid) { p->ClampedPayCurrency(paid); },
                [p = player] { p->Persist(); }, [p = player](std::int64_t balance) { p->wallet().Settle(balance, 0); }};
  shop_ = std::make_unique<CustomizationShop>(api, *state, std::move(wallet));
  shop_->onDecalBought += [this, done = bought.decal](CarDecal d) {
    ShowLoading(false);
    done(d);
  };
  shop_->onColorBought += [this, done = bought.color](CarColors slot, Dye dye) {
    ShowLoading(false);
    done(slot, dye);
  };
  shop_->onAddonBought += [this, done = bought.addon](Addon a) {
    ShowLoading(false);
    done(a);
  };
  // Reached when the local check passed but the server disagrees: say 1000 coins on the device and
  // fewer than 150 at the server.
  shop_->onInsufficientFunds += [this](std::uint32_t price) {
    ShowLoading(false);
    offer_.OfferShop(*screen_.popups, screen_.texts->insufficientFunds, price, *screen_.openShop);
  };
  shop_->onFail += [this] {
    ShowLoading(false);
    screen_.errorPopup->Open(screen_.texts->purchaseFailed);
  };
}

void CustomizationPurchase::ShowLoading(bool shown) {
  if (screen_.loading) screen_.loading->SetActive(shown);
}

void CustomizationPurchase::BuyDecal(const CarDecal& decal) {
  // The decal is copied into the closure, since that runs only once the player has accepted.
  Buy(decal.price, decal.name, [this, decal] { shop_->BuyDecal(decal); });
}

void CustomizationPurchase::BuyColor(CarColors carColor, const Dye& dye) {
  Buy(dye.price, dye.name, [this, carColor, dye] { shop_->BuyColor(carColor, dye); });
}

void CustomizationPurchase::BuyAddon(const Addon& addon) {
  Buy(addon.price, addon.name, [this, addon] { shop_->BuyAddon(addon); });
}

void CustomizationPurchase::Buy(std::uint32_t price, const std::string& name, std::function<void()> send) {
  if (!shop_) return screen_.errorPopup->Open(screen_.texts->purchaseFailed);
  std::string question = FormatPrice(screen_.texts->buyQuestion, price);
  // Sprint at 150 gives "Buy Sprint for 150 coins?"; the 3 is the length of "{1}".
  if (const auto at = question.find("{1}"); at != std::string::npos) question.replace(at, 3, name);
  offer_.Offer(*screen_.popups, player_->HasCurrency(price), question, screen_.texts->insufficientFunds, price,
               [this, send = std::move(send)] {
                 // Raised before sending: an answer that came at once would otherwise drop the
                 // wait first and leave it up afterwards.
                 ShowLoading(true);
                 send();
               },
               *screen_.openShop);
}

}  // namespace Kestrix::Customizations
