#pragma once
// The desktop's in-app store: the test store that our server verifies. Purchases cost
// nothing; each is signed with the test store's key (a setting shared with the server,
// never shipped in the game) so the server can tell a purchase this store made from a
// made-up one. It keeps every paid purchase in a file of the data directory until the
// game completes it, and offers the ones left there again when it initialises, as a
// platform store does with purchases it was never told were delivered.
//
// A consumable still pending cannot be bought again (the store answers "existing
// purchase pending"), so at most one purchase per product waits at a time.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "economy/in_app_store.h"

namespace Kestrix {

struct TestStoreSettings {
  std::string packageName;
  std::string key;  // empty: the store is unavailable
  std::filesystem::path pendingFile;
  std::map<std::string, double> prices;  // product id to price; a product without one is unavailable
  std::string currency = "€";
};

class TestStore : public InAppStore {
 public:
  explicit TestStore(TestStoreSettings settings);

  void Initialize(const std::vector<std::string>& productIds, Listener listener) override;
  void Purchase(const std::string& productId) override;
  void ConfirmPendingPurchase(const std::string& productId) override;
  void Update() override;

  struct Pending {
    std::string productId;
    std::string transactionId;
    std::uint64_t purchaseTime = 0;  // milliseconds since 1970
    std::string token;
  };
  const std::vector<Pending>& PendingPurchases() const { return pending_; }

  // The purchase record's signature, as the server checks it.
  static std::string Token(const std::string& key, const std::string& packageName, const std::string& product,
                           const std::string& transaction, std::uint64_t purchaseTime);
  // "1,99 €"
  static std::string PriceText(double price, const std::string& currency);

 private:
  StorePurchase ToPurchase(const Pending& p) const;
  void LoadPending();
  bool SavePending();
  void Deliver(const Pending& p);

  TestStoreSettings settings_;
  Listener listener_;
  std::vector<std::string> products_;
  std::vector<Pending> pending_;
  std::deque<std::function<void()>> queue_;
  bool initialized_ = false;
};

// The desktop store's settings from the game's configuration file and environment
// (the environment wins), with the prices from content/catalogue/test_store.json:
//   test_store_key_file   REDIRAR_TEST_STORE_KEY_FILE   the key is the file's first line
//   test_store_package    REDIRAR_TEST_STORE_PACKAGE
// The pending purchases live in test-store.json of the data directory.
TestStoreSettings DesktopTestStoreSettings();

}  // namespace Kestrix
