#pragma once
// Buying an item on the customization screen: the question with the price (short of
// coins, the coin shop's offer instead), then the purchase at the server behind the
// wait; a sold item goes to `bought`, which confirms it on the car, and a refused one is
// told in the error popup.
#include <functional>
#include <memory>
#include <string>

#include "customizations/catalogue.h"
#include "customizations/customization_server.h"
#include "customizations/customization_texts.h"
#include "economy/coin_offer.h"

class PlayerBehaviour;
namespace engine {
class GameObject;
}
namespace Redirar {
class Api;
class ErrorPopupBehaviour;
class PopupsBehaviour;
}  // namespace Redirar

namespace Kestrix::Customizations {

class CustomizationPurchase {
 public:
  // What the screen does with a sold item.
  struct Bought {
    std::function<void(const CarDecal&)> decal;
    std::function<void(CarColors, const Dye&)> color;
    std::function<void(const Addon&)> addon;
  };
  // The screen's parts: its popups, the wait, the texts and where the shop is.
  struct Screen {
    Redirar::PopupsBehaviour* popups = nullptr;
    Redirar::ErrorPopupBehaviour* errorPopup = nullptr;
    engine::GameObject* loading = nullptr;
    const CustomizationTexts* texts = nullptr;
    const std::function<void()>* openShop = nullptr;
  };

  // Without `state` (no session) or `player`, every purchase fails.
  CustomizationPurchase(Redirar::Api& api, PlayerState* state, PlayerBehaviour* player, Screen screen, Bought bought);

  void BuyDecal(const CarDecal& decal);
  void BuyColor(CarColors carColor, const Dye& dye);
  void BuyAddon(const Addon& addon);
  CustomizationShop* Shop() { return shop_.get(); }

 private:
  void Buy(std::uint32_t price, const std::string& name, std::function<void()> send);
  void ShowLoading(bool shown);

  PlayerBehaviour* player_;
  Screen screen_;
  std::unique_ptr<CustomizationShop> shop_;
  Kestrix::CoinOffer offer_;
};

}  // namespace Kestrix::Customizations
