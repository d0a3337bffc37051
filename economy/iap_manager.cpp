/*
 * Carries a coin purchase from the store through the game server to the wallet, and answers the
 * shop's questions about packs and prices. OnCreate hooks the manager into Purchasing; a paid
 * purchase then arrives in ProcessPurchase, goes to the server with the store record cut out of
 * its receipt, and the reply lands in OnPersisted, which confirms it at the store or leaves it
 * pending. Prices come from the store, coin amounts from the rules table, and sale amounts and
 * percentages from the pack list given to the constructor.
 */
#include "economy/iap_manager.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

#include "api/api.h"
#include "api/json_record.h"
#include "api/transaction_records.h"
#include "economy/purchasing.h"
#include "economy/sales.h"
#include "economy/unlocks.h"
#include "engine/game_object.h"
#include "widgets/popups.h"
#include "services/analytics.h"
#include "startup/player_behaviour.h"
#include "startup/scene_loader.h"

namespace Kestrix {

namespace {

// A receipt's inner records come as JSON text or as records, depending on the store.
nlohmann::json Inner(const nlohmann::json& outer, const char* key) {
  // Returns JSON null for a missing key, and null is no object either, so nested calls fall
  // through to null without a check after each level.
  if (!outer.is_object() || !outer.contains(key)) return nullptr;
  const nlohmann::json& v = outer.at(key);
  // With exceptions off, bad text gives a discarded value, for which is_object() is false, so
  // callers treat it like a missing record.
  if (v.is_string()) return nlohmann::json::parse(v.get<std::string>(), nullptr, false);
  return v;
}

}  // namespace

void IAPManager::OnCreate() {
  server = &Redirar::Api::GetInstance();
  sales = &Sales::GetInstance();
  purchasing = &Purchasing::GetInstance();
  for (const Redirar::Rules::CoinProduct& p : Redirar::Rules::CoinProducts()) products[p.id] = p.coins;
  purchasing->Purchased = [this](const StorePurchase& p) { return ProcessPurchase(p); };
  purchasing->purchasedOwner = this;
  failedToken_ = purchasing->PurchaseFailed.Subscribe([this](std::string product, PurchaseFailureReason reason) {
    OnPurchaseFailed(product, reason);
  });
  initToken_ = purchasing->Initialized.Subscribe([this] { OnInit.Invoke(); });
  failToken_ = purchasing->InitializeFailed.Subscribe([this](std::string) { OnInitFailed.Invoke(); });
}

// Without a store, InitializeFailed is raised inside this very call, so the subscriptions made in
// OnCreate must already exist. If Purchasing has begun initialising by itself, the call does
// nothing.
void IAPManager::OnStart() { purchasing->InitializePurchasing(); }

void IAPManager::OnDestroy() {
  // Ended before the early return, so it happens even when the Purchasing singleton has gone first
  // and the pointer to it must no longer be used.
  liveness_.End();
  if (!Purchasing::HasInstance()) return;
  if (purchasing->purchasedOwner == this) {
    purchasing->Purchased = nullptr;
    purchasing->purchasedOwner = nullptr;
  }
  purchasing->PurchaseFailed.Unsubscribe(failedToken_);
  purchasing->Initialized.Unsubscribe(initToken_);
  purchasing->InitializeFailed.Unsubscribe(failToken_);
}

bool IAPManager::IsInitialized() const { return purchasing && purchasing->IsInitialized(); }
bool IAPManager::InitializationFailed() const { return purchasing && purchasing->InitializationFailed(); }

void IAPManager::BuyProductID(const std::string& productId) {
  if (purchasing) purchasing->BuyProductID(productId);
}
void IAPManager::Buy2000Coins() { BuyProductID(Purchasing::PRODUCT_2000_COINS); }
void IAPManager::Buy6000Coins() { BuyProductID(Purchasing::PRODUCT_6000_COINS); }
void IAPManager::Buy15000Coins() { BuyProductID(Purchasing::PRODUCT_15000_COINS); }
void IAPManager::Buy45000Coins() { BuyProductID(Purchasing::PRODUCT_45000_COINS); }
void IAPManager::Buy100000Coins() { BuyProductID(Purchasing::PRODUCT_100000_COINS); }

void IAPManager::ShowLoading(int change) {
  // A count rather than a flag, because purchases can overlap: with two in flight the first reply
  // lowers it from 2 to 1 and the indicator stays on until the second.
  waiting_ += change;
  if (loading) loading->SetActive(waiting_ > 0);
}

std::string IAPManager::GetStorePayload(const std::string& receipt) {
  const nlohmann::json outer = nlohmann::json::parse(receipt, nullptr, false);
  const nlohmann::json record = Inner(Inner(outer, "Payload"), "json");
  if (!record.is_object()) return "";
  // ordered_json keeps the insertion order; the plain json type sorts its keys and would put
  // purchaseState before purchaseTime. A key the record lacks is written as null, so all five are
  // present.
  nlohmann::ordered_json out;
  for (const char* key : {"packageName", "productId", "purchaseTime", "purchaseState", "purchaseToken"})
    out[key] = record.contains(key) ? record.at(key) : nlohmann::json();
  return out.dump();
}

PurchaseProcessingResult IAPManager::ProcessPurchase(const StorePurchase& purchase) {
  const auto known = products.find(purchase.productId);
  // A product missing from the table is still sent, with amount 0, so the server gets to see every
  // paid purchase.
  const std::uint32_t amount = known == products.end() ? 0 : known->second;
  ShowLoading(+1);
  // The product id is copied into the callback because the reply comes after this call, when the
  // purchase reference may no longer be valid.
  server->PurchaseCoins(purchase.productId, static_cast<std::int32_t>(amount), purchase.transactionId,
                        GetStorePayload(purchase.receipt),
                        liveness_.Guard([this, product = purchase.productId](const auto& reply) {
                          OnPersisted(reply, product);
                        }));
  // The server has not answered yet, so the store must not complete the purchase; OnPersisted
  // confirms it later.
  return PurchaseProcessingResult::Pending;
}

void IAPManager::OnPersisted(const Redirar::Reply<Redirar::PurchaseCoinsResponseData>& response,
                             const std::string& requestedProduct) {
  // Balances the +1 from ProcessPurchase. It stands ahead of the branches because each of them
  // ends the method on its own.
  ShowLoading(-1);
  auto coinsOf = [this](const std::string& id) {
    const auto at = products.find(id);
    return at == products.end() ? 0u : at->second;
  };
  if (response.refusal == Redirar::Refusal::LimitReached) {
    std::string text = texts.fraudulentMessage;
    if (!response.reason.empty()) text += "\n(" + response.reason + ")";
    error->Open(text);
    return;
  }
  if (response.ok() && response.created) {
    // The product named by the server decides what is confirmed and credited; the requested one is
    // used only when the reply leaves it empty.
    const std::string product = !response->data.product.empty() ? response->data.product : requestedProduct;
    purchasing->ConfirmPendingPurchase(product);
    const std::uint32_t amount = coinsOf(product);
    // The wallet and the advert switch are both changed before the one Persist call that follows.
    player->wallet().Settle(response->coins, amount);
    if (Redirar::Rules::SwitchesAdvertsOff(amount)) player->DisableAdverts();
    player->Persist();
    error->Open(FormatPrice(texts.successMessage, amount));
    // Buying the discounted product ends the running sale; a regular pack leaves it going.
    if (Redirar::Rules::IsSaleProduct(product)) sales->TriggerSaleBought();
    OnPurchase.Invoke(amount);
    return;
  }
  if (response.ok()) {
    // Known already: its reply is the purchase the server holds, not a new booking.
    const auto data = Redirar::Json::Read<Redirar::InAppPurchaseResponseData>(response.body);
    // If the body cannot be read as a purchase record, the requested product is still confirmed,
    // but the wallet is not touched. OnPurchase is not raised on this path, so its listeners hear
    // of new bookings only.
    const std::string product = data && !data->product.empty() ? data->product : requestedProduct;
    purchasing->ConfirmPendingPurchase(product);
    // Nothing is added: the coins are in the server's balance already, which the reply may carry.
    if (data) player->wallet().Settle(data->coins, 0);
    player->Persist();
    error->Open(FormatPrice(texts.successMessage, coinsOf(product)));
    return;
  }
  // Nothing is confirmed on this path, so the purchase stays pending at the store.
  popups->OpenConfirm(texts.failedMessage, [this] { Quit(); }, nullptr);
  if (analytics) analytics->LogException("Failed to persist purchase on a server " + std::to_string(response.code));
}

std::string IAPManager::FailureText(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable:
      return "Google Store is currently unavailable, please try again later.";
    case PurchaseFailureReason::ExistingPurchasePending:
      return "Purchase of this product is already being processed by Google Store, please try to restart the game.";
    case PurchaseFailureReason::ProductUnavailable:
      return "This product is currently unavailable, please try again later.";
    case PurchaseFailureReason::UserCancelled:
      return "You canceled your purchase.";
    case PurchaseFailureReason::PaymentDeclined:
      return "Your payment was declined by Google Store.";
    case PurchaseFailureReason::DuplicateTransaction:
      return "Purchase of this product was already processed by Google Store, please try to restart the game.";
    // SignatureInvalid and Unknown have no text of their own and end up here.
    default:
      return "Your purchase failed for unknown reason, please try again later.";
  }
}

void IAPManager::OnPurchaseFailed(const std::string& product, PurchaseFailureReason reason) {
  spdlog::info("The store refused {}: reason {}", product, static_cast<int>(reason));
  error->Open(FailureText(reason));
}

void IAPManager::Quit() {
  if (quit) return quit();
  Redirar::SceneLoader::GetInstance().Quit();
}

double IAPManager::GetLocalizedPrice(const std::string& productId) const {
  // Before initialisation, or for an unknown product, the price is 0, which GetSalePercentage
  // takes as having no regular price to compare with.
  const StoreProduct* p = IsInitialized() ? purchasing->GetProduct(productId) : nullptr;
  return p ? p->price : 0;
}

std::string IAPManager::GetLocalizedPriceString(const std::string& productId) const {
  const StoreProduct* p = IsInitialized() ? purchasing->GetProduct(productId) : nullptr;
  return p ? p->priceText : "";
}

std::uint32_t IAPManager::GetCoinsAmount(const std::string& productId) const {
  if (!IsInitialized()) return 0;
  const auto at = products.find(productId);
  return at == products.end() ? 0 : at->second;
}

const CoinsProduct& IAPManager::GetCoinsProduct(std::uint32_t amount) const {
  // Relies on the packs being sorted by rising amount from the second on, and on a list that is
  // not empty, since back() needs an element. With packs of 2000, 6000 and 15000, asking for 6001
  // gives 15000, and so does 50000.
  for (std::size_t i = 1; i < coins.size(); ++i)
    if (coins[i].amount >= amount) return coins[i];
  return coins.back();
}

std::string IAPManager::GetOriginalId(std::uint32_t amount) const {
  return IsInitialized() && !coins.empty() ? GetCoinsProduct(amount).original : "";
}

std::string IAPManager::GetDiscountedId(std::uint32_t amount) const {
  return IsInitialized() && !coins.empty() ? GetCoinsProduct(amount).discounted : "";
}

std::uint8_t IAPManager::GetSalePercentage(const CoinsProduct& pack) const {
  const double original = GetLocalizedPrice(pack.original);
  if (original <= 0) return 0;
  const double r = GetLocalizedPrice(pack.discounted) / original;
  // A hair over the cut so 0.6 stored as 0.5999... still counts as 60.
  long c = static_cast<long>(std::floor(r * 100 + 1e-9));
  // Rounds the price ratio up to the next multiple of 5 before it is turned into a discount. For
  // 5.99 against 9.99 the ratio is 59.96, the floor 59, rounded up 60, and the result 40 percent.
  // The clamp gives 0 when the sale product costs more than the regular one.
  if (c % 5 != 0) c += 5 - c % 5;
  return static_cast<std::uint8_t>(std::clamp(100L - c, 0L, 100L));
}

CoinsSale IAPManager::GetCoinsSale(std::uint32_t amount) const {
  const CoinsProduct& pack = GetCoinsProduct(amount);
  CoinsSale sale;
  sale.product = pack.discounted;
  // The amount is the pack's own, not the one asked for, which may lie between two packs.
  sale.amount = pack.amount;
  sale.price = GetLocalizedPriceString(pack.discounted);
  sale.originalPrice = GetLocalizedPriceString(pack.original);
  sale.percentage = std::to_string(GetSalePercentage(pack)) + "%";
  return sale;
}

std::uint32_t IAPManager::GetRandomSaleAmount(std::uint32_t previous) const {
  if (coins.size() < 2) return coins.empty() ? 0 : coins.back().amount;
  std::vector<std::size_t> candidates;
  // An index past the end means that no pack is skipped. This holds when there was no previous
  // sale or when its amount exceeds that of each pack from the second on.
  std::size_t skip = coins.size();
  if (previous != 0)
    for (std::size_t i = 1; i < coins.size(); ++i)
      if (coins[i].amount >= previous) {
        // Matched with >= like GetCoinsProduct, because a sale amount need not equal a pack's:
        // 6001 stands for the 15000 pack, and that is the one to leave out.
        skip = i;
        break;
      }
  for (std::size_t i = 1; i < coins.size(); ++i)
    if (i != skip) candidates.push_back(i);
  // With two packs the second is the only candidate, so it is offered again if it was the previous
  // sale.
  if (candidates.empty()) return coins[1].amount;
  std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
  static std::mt19937 fallback{std::random_device{}()};
  // The fallback generator serves calls made before OnCreate has set the sales pointer.
  return coins[candidates[pick(sales ? sales->random : fallback)]].amount;
}

}  // namespace Kestrix
