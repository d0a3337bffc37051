#pragma once
// The in-app store wrapper, one per process: it registers the nine coin products with
// the platform's store once, holds whether the store initialised, and passes the store's
// callbacks on as events. Purchases come back through `Purchased`, whose answer says
// whether the store may complete the purchase now or must keep it pending (until the
// server booked it and ConfirmPendingPurchase is called).
//
// Which store stands behind it is the platform's: the app hands it over once with
// UseStore before the menus open. Without one the store fails to initialise and the
// shop says it is unavailable.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "economy/in_app_store.h"
#include "engine/event.h"
#include "engine/singleton.h"
#include "rules/coin_packs.h"

namespace Kestrix {

class Purchasing : public engine::Singleton<Purchasing> {
 public:
  static constexpr const char* PRODUCT_2000_COINS = Redirar::Rules::kCoins2000;
  static constexpr const char* PRODUCT_6000_COINS = Redirar::Rules::kCoins6000;
  static constexpr const char* PRODUCT_15000_COINS = Redirar::Rules::kCoins15000;
  static constexpr const char* PRODUCT_45000_COINS = Redirar::Rules::kCoins45000;
  static constexpr const char* PRODUCT_100000_COINS = Redirar::Rules::kCoins100000;
  static constexpr const char* PRODUCT_6000_COINS_SALE = Redirar::Rules::kCoins6000Sale;
  static constexpr const char* PRODUCT_15000_COINS_SALE = Redirar::Rules::kCoins15000Sale;
  static constexpr const char* PRODUCT_45000_COINS_SALE = Redirar::Rules::kCoins45000Sale;
  static constexpr const char* PRODUCT_100000_COINS_SALE = Redirar::Rules::kCoins100000Sale;
  // In registration order (rules/coin_packs.h, which the server books by).
  static const std::vector<std::string>& ProductIds();

  static void UseStore(std::shared_ptr<InAppStore> store);

  void InitializePurchasing();
  bool IsInitialized() const { return initialized_; }
  bool InitializationFailed() const { return failed_; }
  // Only once initialised and for an available product; otherwise nothing happens.
  void BuyProductID(const std::string& productId);
  const StoreProduct* GetProduct(const std::string& productId) const;
  void ConfirmPendingPurchase(const std::string& productId);

  engine::Event<> Initialized;
  engine::Event<std::string> InitializeFailed;
  // Unset: every purchase stays pending. `purchasedOwner` is whoever set it, so a scene
  // going away clears only its own handler, not the next scene's.
  std::function<PurchaseProcessingResult(const StorePurchase&)> Purchased;
  const void* purchasedOwner = nullptr;
  engine::Event<std::string, PurchaseFailureReason> PurchaseFailed;

 protected:
  void OnStart() override { InitializePurchasing(); }
  void OnFrame() override;

 private:
  std::shared_ptr<InAppStore> store_;
  std::map<std::string, StoreProduct> products_;
  bool initialized_ = false;
  bool initializing_ = false;
  bool failed_ = false;
};

}  // namespace Kestrix
