/*
 * Hands the promotions and the advert manager the callbacks they need from the game, then builds
 * the advert screens from the promotions and the house network's video.
 */
#include "app/house_adverts.h"

#include "engine/device.h"
#include "engine/engine.h"
#include "menus/advert_screens.h"
#include "multiplayer/multiplayer_game_state.h"
#include "services/house_network.h"
#include "services/promo_manager.h"

namespace app {

void InstallDesktopAdverts(engine::Engine& engine) {
  using namespace Kestrix::Adverts;
  InstallHouseAdverts();
  AdvertManager& manager = AdvertManager::GetInstance();
  // Asked afresh at each call, so nothing about a race is fixed at install time.
  manager.skipAdverts = [] { return MultiplayerGameState::GetInstance().SkipAdverts(); };
  PromoManager& promos = PromoManager::GetInstance();
  promos.promo.openUrl = [](const std::string& url) { engine::OpenUrl(url); };
  BuildAdvertScreens(engine.ProcessScene(), promos, HouseNetwork::GetInstance().video);
}

}  // namespace app
