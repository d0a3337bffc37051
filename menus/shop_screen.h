#pragma once
// Builds the main menu's Shop screen (the coin packs, bought through the in-app store
// and booked at the server) and the popups of the economy that open over the menu: the
// daily bonus with its five days, and the booking indicator.

#include "engine/scene.h"

class PlayerBehaviour;
namespace Kestrix {
class IAPManager;
class ShopBehaviour;
class ShowDailyBonusBehaviour;
}  // namespace Kestrix

namespace Redirar {

class ErrorPopupBehaviour;
class PopupsBehaviour;

struct ShopScreen {
  Kestrix::IAPManager* manager = nullptr;
  Kestrix::ShopBehaviour* shop = nullptr;
  Kestrix::ShowDailyBonusBehaviour* dailyBonus = nullptr;
};

// `screen` is the Shop content screen, `popups` the popup canvas.
ShopScreen BuildShopScreen(engine::Scene& scene, engine::GameObject& screen, engine::GameObject& popupCanvas,
                           PlayerBehaviour& player, PopupsBehaviour& popups, ErrorPopupBehaviour& messages);

}  // namespace Redirar
