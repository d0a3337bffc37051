#pragma once
// Coin packs bought with real money. The store sells a pack; the game server books the
// purchase ("transactions/purchases") and only then are the coins credited (the wallet
// takes the balance the booking reports) and the store told the purchase is complete.
// Until then it stays pending at the store, which offers it again at the next launch, so
// a paid pack is never lost when the server cannot be reached, and it is credited once:
// a booking the server already knows (200) confirms the purchase without crediting,
// because the server's balance, at start-up or in that reply, already holds those coins.
//
// A booking the server refuses (422: the store's record does not check out) credits
// nothing and says so; any other failure asks whether to quit, since a restart is what
// books the purchase again.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "economy/in_app_store.h"
#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/liveness.h"
#include "engine/math.h"

class PlayerBehaviour;
namespace engine {
class GameObject;
}
namespace Tracking {
class Analytics;
}
namespace Redirar {
class Api;
class ErrorPopupBehaviour;
class PopupsBehaviour;
struct PurchaseCoinsResponseData;
template <class T>
struct Reply;
}  // namespace Redirar

namespace Kestrix {

class Purchasing;
class Sales;

// One pack of the shop.
struct CoinsProduct {
  std::uint8_t id = 0;
  std::string original;    // the regular product
  std::string discounted;  // the sale product
  std::uint32_t amount = 0;
  std::string background;  // picture
  bool disableAds = false;
  bool hot = false;
  engine::Vector3 position{};
  engine::Vector2 size{};
};

struct CoinsSale {
  std::string product;
  std::uint32_t amount = 0;
  std::string price;
  std::string originalPrice;
  std::string percentage;
};

struct IAPTexts {
  std::string successMessage = "Thank you!\n{0} coins were added to your balance.";
  std::string fraudulentMessage = "The store could not confirm this purchase,\nso no coins were added.";
  std::string failedMessage =
      "Your purchase could not be booked yet.\nThe store keeps it and it is booked at the next start.\nQuit the game now?";
};

class IAPManager : public engine::BaseBehaviour {
 public:
  static constexpr const char* saleFormat = "{0}%";

  IAPManager(PlayerBehaviour* player, Redirar::PopupsBehaviour* popups, Redirar::ErrorPopupBehaviour* error,
             engine::GameObject* loading, std::vector<CoinsProduct> coins)
      : player(player), popups(popups), error(error), loading(loading), coins(std::move(coins)) {}

  bool IsInitialized() const;
  // The store could not start: nothing can be bought in this run.
  bool InitializationFailed() const;
  void BuyProductID(const std::string& productId);
  void Buy2000Coins();
  void Buy6000Coins();
  void Buy15000Coins();
  void Buy45000Coins();
  void Buy100000Coins();
  PurchaseProcessingResult ProcessPurchase(const StorePurchase& purchase);
  // The store's purchase record from a receipt, written with its five keys in order;
  // empty when the receipt holds none.
  static std::string GetStorePayload(const std::string& receipt);
  void OnPersisted(const Redirar::Reply<Redirar::PurchaseCoinsResponseData>& response,
                   const std::string& requestedProduct);
  void OnPurchaseFailed(const std::string& product, PurchaseFailureReason reason);
  static std::string FailureText(PurchaseFailureReason reason);
  void Quit();

  double GetLocalizedPrice(const std::string& productId) const;
  std::string GetLocalizedPriceString(const std::string& productId) const;
  std::uint32_t GetCoinsAmount(const std::string& productId) const;
  const std::vector<CoinsProduct>& GetCoinsProducts() const { return coins; }
  // The first pack from the second on with at least `amount` coins; else the last.
  const CoinsProduct& GetCoinsProduct(std::uint32_t amount) const;
  std::string GetOriginalId(std::uint32_t amount) const;
  std::string GetDiscountedId(std::uint32_t amount) const;
  std::uint8_t GetSalePercentage(const CoinsProduct& pack) const;
  CoinsSale GetCoinsSale(std::uint32_t amount) const;
  // Any pack from the second on but the one of the previous sale.
  std::uint32_t GetRandomSaleAmount(std::uint32_t previous) const;

  engine::Event<> OnInit;
  engine::Event<> OnInitFailed;
  engine::Event<std::uint32_t> OnPurchase;

  PlayerBehaviour* player;
  Redirar::PopupsBehaviour* popups;
  Redirar::ErrorPopupBehaviour* error;
  engine::GameObject* loading;
  std::vector<CoinsProduct> coins;
  std::map<std::string, std::uint32_t> products;
  IAPTexts texts;
  Tracking::Analytics* analytics = nullptr;
  std::function<void()> quit;  // unset: the scene loader quits
  int Waiting() const { return waiting_; }
  // Ends when this manager goes, for those that must let go of its events.
  engine::Liveness::Token Alive() const { return liveness_.Watch(); }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"player", player != nullptr}, {"popups", popups != nullptr}, {"error", error != nullptr}};
  }

 private:
  void ShowLoading(int change);

  Redirar::Api* server = nullptr;
  Sales* sales = nullptr;
  Purchasing* purchasing = nullptr;
  engine::EventToken initToken_ = 0, failToken_ = 0, failedToken_ = 0;
  int waiting_ = 0;
  engine::Liveness liveness_;
};

}  // namespace Kestrix
