#pragma once
// The offers that open over the main menu: a timed sale when one is due, and now and then
// a special offer after a race. Neither opens while the rating prompt is due or before the
// store has initialised (no prices yet); the sale also waits for the daily bonus, and the
// special offer for an open sale popup, so two offers never stack.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "widgets/popups.h"

namespace engine {
class Text;
}
namespace Kestrix {
class IAPManager;
class Sales;
class SalesCountdownBehaviour;
class ShowDailyBonusBehaviour;
namespace Saves {
class PreferenceStorage;
}
}  // namespace Kestrix
namespace Tracking {
class Analytics;
}

namespace Redirar {

class RateOurGameBehaviour;

class SalePopupBehaviour : public BasePopupBehaviour {
 public:
  // Buys the product on sale and closes.
  void Buy();

  engine::Text *title = nullptr, *salePrice = nullptr, *originalPrice = nullptr, *percentage = nullptr,
               *timeout = nullptr;
  Kestrix::SalesCountdownBehaviour* countdown = nullptr;
  Kestrix::IAPManager* purchasing = nullptr;
  std::string id;

 protected:
  void OnCreate() override;
};

class SaleOfferBehaviour : public engine::BaseBehaviour {
 public:
  static constexpr const char* packText = "{0:#,0} pack";

  SaleOfferBehaviour(Kestrix::IAPManager* purchasing, SalePopupBehaviour* sale, Kestrix::ShowDailyBonusBehaviour* dailyBonus)
      : purchasing(purchasing), sale(sale), dailyBonus(dailyBonus) {}
  // Opens the popup when a sale is due; true when it did.
  bool Offer();

  Kestrix::IAPManager* purchasing;
  SalePopupBehaviour* sale;
  RateOurGameBehaviour* rate = nullptr;  // unset: found in the scene on start
  Kestrix::ShowDailyBonusBehaviour* dailyBonus;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;

 private:
  Kestrix::Sales* sales = nullptr;
  bool isStarted = false;
};

// One authored special offer: a pack and its cheaper twin.
struct SpecialOffer {
  std::string original;
  std::string discounted;
};

class SpecialOfferPopupBehaviour : public BasePopupBehaviour {
 public:
  void Buy();

  engine::Text *title = nullptr, *salePrice = nullptr, *originalPrice = nullptr;
  Kestrix::IAPManager* purchasing = nullptr;
  std::string id;
};

class SpecialOfferBehaviour : public engine::BaseBehaviour {
 public:
  static constexpr const char* lastOpenedKey = "SpecialOfferLastOpened";
  static constexpr const char* lastOfferKey = "SpecialOfferLastOffer";

  SpecialOfferBehaviour(Kestrix::IAPManager* purchasing, SpecialOfferPopupBehaviour* sale,
                        std::shared_ptr<Kestrix::Saves::PreferenceStorage> prefs, std::vector<SpecialOffer> offers)
      : purchasing(purchasing), sale(sale), offers(std::move(offers)), prefs(std::move(prefs)) {}
  // Opens the popup when one is due; true when it did.
  bool Offer();

  Kestrix::IAPManager* purchasing;
  SpecialOfferPopupBehaviour* sale;
  RateOurGameBehaviour* rate = nullptr;  // unset: found in the scene on start
  SalePopupBehaviour* salePopup = nullptr;
  std::uint32_t timeLimit = 24 * 3600;
  std::vector<SpecialOffer> offers;
  std::shared_ptr<Kestrix::Saves::PreferenceStorage> prefs;
  std::mt19937 random{std::random_device{}()};

 protected:
  void OnStart() override;
};

}  // namespace Redirar
