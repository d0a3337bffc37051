/*
 * Stands between the platform's store and the game: it starts the store once, caches the products
 * it reports, and turns its callbacks into events or a call to Purchased. UseStore has to come
 * before InitializePurchasing, which picks up the store at that moment. Afterwards OnFrame pumps
 * the store, which is what makes it deliver its callbacks.
 */
#include "economy/purchasing.h"

#include <spdlog/spdlog.h>

namespace Kestrix {

namespace {
// A static inside a function is built on first use, so UseStore can be called at any point of
// start-up, even before a Purchasing instance exists.
std::shared_ptr<InAppStore>& PlatformStore() {
  static std::shared_ptr<InAppStore> store;
  return store;
}
}  // namespace

const std::vector<std::string>& Purchasing::ProductIds() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> all;
    for (const Redirar::Rules::CoinProduct& p : Redirar::Rules::CoinProducts()) all.push_back(p.id);
    return all;
  }();
  return ids;
}

void Purchasing::UseStore(std::shared_ptr<InAppStore> store) { PlatformStore() = std::move(store); }

void Purchasing::InitializePurchasing() {
  if (initialized_ || initializing_) return;
  // Not reset on failure, so a failed start is not tried again by this instance, and a store
  // handed over later is not picked up.
  initializing_ = true;
  store_ = PlatformStore();
  if (!store_) {
    spdlog::info("No in-app store on this platform; coin packs cannot be bought");
    failed_ = true;
    InitializeFailed.Invoke("no store");
    return;
  }
  InAppStore::Listener listener;
  listener.initialized = [this](const std::vector<StoreProduct>& products) {
    for (const StoreProduct& p : products) products_[p.id] = p;
    // The products are cached and the flag set before the event, so its subscribers can already
    // ask for prices.
    initialized_ = true;
    Initialized.Invoke();
  };
  listener.initializeFailed = [this](const std::string& reason) {
    spdlog::warn("The in-app store did not initialise: {}", reason);
    failed_ = true;
    InitializeFailed.Invoke(reason);
  };
  listener.processPurchase = [this](const StorePurchase& purchase) {
    // With no handler set nobody could book the purchase, so it is kept pending rather than
    // completed.
    return Purchased ? Purchased(purchase) : PurchaseProcessingResult::Pending;
  };
  listener.purchaseFailed = [this](const std::string& product, PurchaseFailureReason reason) {
    PurchaseFailed.Invoke(product, reason);
  };
  store_->Initialize(ProductIds(), std::move(listener));
}

void Purchasing::OnFrame() {
  if (store_) store_->Update();
}

void Purchasing::BuyProductID(const std::string& productId) {
  const StoreProduct* product = GetProduct(productId);
  if (!initialized_ || !product || !product->available) return;
  store_->Purchase(productId);
}

const StoreProduct* Purchasing::GetProduct(const std::string& productId) const {
  const auto at = products_.find(productId);
  // The pointer leads into the map, whose elements keep their address when others are added.
  return at == products_.end() ? nullptr : &at->second;
}

void Purchasing::ConfirmPendingPurchase(const std::string& productId) {
  if (store_) store_->ConfirmPendingPurchase(productId);
}

}  // namespace Kestrix
