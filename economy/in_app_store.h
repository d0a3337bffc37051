#pragma once
// The platform's in-app purchase store as the game sees it: products with prices, a
// purchase flow that reports a paid purchase with its receipt, and completion. A paid
// purchase stays pending at the store until the game completes it (after the server
// booked it), and a store offers every pending purchase again when it initialises at
// the next launch, so a purchase interrupted before its booking is never lost.
//
// Callbacks arrive on the main thread, from Update, never from inside a call.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kestrix {

struct StoreProduct {
  std::string id;
  double price = 0;        // in the store's currency
  std::string priceText;   // as the store writes it for the player, "1,99 €"
  bool available = true;
};

// A paid purchase: `receipt` is the store's JSON record {Store, TransactionID, Payload},
// Payload holding {json, signature} and json the purchase record itself.
struct StorePurchase {
  std::string productId;
  std::string transactionId;
  std::string receipt;
};

// The store's failure codes; the numbers are the store's own.
enum class PurchaseFailureReason : int {
  PurchasingUnavailable = 0,
  ExistingPurchasePending = 1,
  ProductUnavailable = 2,
  SignatureInvalid = 3,
  UserCancelled = 4,
  PaymentDeclined = 5,
  DuplicateTransaction = 6,
  Unknown = 7,
};

enum class PurchaseProcessingResult { Complete, Pending };

class InAppStore {
 public:
  struct Listener {
    std::function<void(const std::vector<StoreProduct>&)> initialized;
    std::function<void(const std::string& reason)> initializeFailed;
    std::function<PurchaseProcessingResult(const StorePurchase&)> processPurchase;
    std::function<void(const std::string& productId, PurchaseFailureReason)> purchaseFailed;
  };

  virtual ~InAppStore() = default;
  // Registers the consumable products and starts initialisation.
  virtual void Initialize(const std::vector<std::string>& productIds, Listener listener) = 0;
  virtual void Purchase(const std::string& productId) = 0;
  // Completes the pending purchase of `productId`.
  virtual void ConfirmPendingPurchase(const std::string& productId) = 0;
  // Delivers what happened since the last call.
  virtual void Update() = 0;
};

}  // namespace Kestrix
