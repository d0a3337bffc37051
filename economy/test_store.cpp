/*
 * Sells products from a local price list and reports each result through a queue: Initialize and
 * Purchase only queue callbacks, and Update runs them. A bought product goes into pending_, is
 * written to disk by SavePending, and is then handed to the listener by Deliver. It leaves the
 * list when the listener answers Complete or ConfirmPendingPurchase is called. Initialize has to
 * come first and an Update after it, since Purchase is refused until the queued start-up step has
 * set initialized_. DesktopTestStoreSettings gathers the key, package, prices and file path the
 * store works from.
 */
#include "economy/test_store.h"

#include <openssl/hmac.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "api/api_settings.h"
#include "engine/atomic_file.h"
#include "engine/device.h"
#include "progress/track_catalogue.h"

namespace Kestrix {

namespace {

// Writes two lowercase digits per byte, high half first, so 0x0a becomes "0a" and the result is
// always 2 * n characters long.
std::string Hex(const unsigned char* bytes, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Ten random bytes give 20 hex digits, so an id has 25 characters with its prefix. Uniqueness
// rests on randomness alone; no list of used ids is consulted.
std::string NewTransactionId() {
  std::random_device random;
  unsigned char bytes[10];
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(random() & 0xff);
  return "TEST." + Hex(bytes, sizeof bytes);
}

std::uint64_t NowMilliseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

TestStore::TestStore(TestStoreSettings settings) : settings_(std::move(settings)) {}

// HMAC-SHA256 over the four fields joined by line feeds, with the time in decimal, giving 64 hex
// digits. A checker has to rebuild exactly this message: another field order, separator or time
// unit yields a different token.
std::string TestStore::Token(const std::string& key, const std::string& packageName, const std::string& product,
                             const std::string& transaction, std::uint64_t purchaseTime) {
  const std::string message = packageName + "\n" + product + "\n" + transaction + "\n" + std::to_string(purchaseTime);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
       message.size(), mac, &len);
  return Hex(mac, len);
}

std::string TestStore::PriceText(double price, const std::string& currency) {
  // Rounding to whole cents before splitting avoids losing a cent to binary fractions. A price of
  // 2.05 becomes 205, which splits into 2 and a rest of 5, padded to "2,05".
  const long cents = std::lround(price * 100);
  std::string text = std::to_string(cents / 100) + ",";
  const long rest = cents % 100;
  text += (rest < 10 ? "0" : "") + std::to_string(rest);
  // The no-break space keeps the amount and its currency on one line when the text wraps.
  return currency.empty() ? text : text + "\u00A0" + currency;
}

// The receipt is JSON nested as text: the record is dumped into the payload's "json" string, and
// the payload is dumped into the receipt's "Payload" string. A reader therefore parses three
// times, once per level. ordered_json keeps the fields in the order written here.
StorePurchase TestStore::ToPurchase(const Pending& p) const {
  nlohmann::ordered_json record{{"packageName", settings_.packageName},
                                {"productId", p.productId},
                                {"purchaseTime", p.purchaseTime},
                                {"purchaseState", 0},
                                {"purchaseToken", p.token}};
  nlohmann::ordered_json payload{{"json", record.dump()}, {"signature", ""}};
  nlohmann::ordered_json receipt{{"Store", "TestStore"}, {"TransactionID", p.transactionId}, {"Payload", payload.dump()}};
  return {p.productId, p.transactionId, receipt.dump()};
}

// Replaces the list in memory with the file's, so initialising twice does not double the entries.
// The file is taken whole or not at all: one entry with a missing or mistyped field throws, and
// the entries read before it are dropped too.
void TestStore::LoadPending() {
  pending_.clear();
  std::ifstream in(settings_.pendingFile);
  // A file that cannot be opened, as on a first run, counts as an empty list.
  if (!in) return;
  try {
    const nlohmann::json list = nlohmann::json::parse(in);
    for (const auto& item : list.at("pending"))
      pending_.push_back({item.at("productId").get<std::string>(), item.at("transactionId").get<std::string>(),
                          item.at("purchaseTime").get<std::uint64_t>(), item.at("token").get<std::string>()});
  } catch (const std::exception& e) {
    // Kept aside, not overwritten: it may hold a paid purchase someone can still recover.
    pending_.clear();
    // Passing an error code keeps a failed rename from throwing out of this handler.
    std::error_code ignored;
    std::filesystem::path aside = settings_.pendingFile;
    aside += ".unreadable";
    std::filesystem::rename(settings_.pendingFile, aside, ignored);
    spdlog::error("The test store's purchases in {} cannot be read ({}); the file is kept as {}",
                  settings_.pendingFile.string(), e.what(), aside.string());
  }
}

// Rewrites the whole list each time. Failures come back as false instead of an exception, which
// lets Purchase undo its change.
bool TestStore::SavePending() {
  nlohmann::json list = nlohmann::json::array();
  for (const Pending& p : pending_)
    list.push_back({{"productId", p.productId},
                    {"transactionId", p.transactionId},
                    {"purchaseTime", p.purchaseTime},
                    {"token", p.token}});
  try {
    // A bare file name has an empty parent path, and then there is no directory to create.
    if (!settings_.pendingFile.parent_path().empty()) std::filesystem::create_directories(settings_.pendingFile.parent_path());
    engine::WriteFileAtomically(settings_.pendingFile, nlohmann::json{{"pending", list}}.dump());
    return true;
  } catch (const std::exception& e) {
    spdlog::error("The test store cannot keep its purchases: {}", e.what());
    return false;
  }
}

void TestStore::Initialize(const std::vector<std::string>& productIds, Listener listener) {
  listener_ = std::move(listener);
  products_ = productIds;
  if (settings_.key.empty()) {
    // initialized_ stays false on this path, so later purchases fail with PurchasingUnavailable.
    queue_.push_back([this] {
      if (listener_.initializeFailed) listener_.initializeFailed("the test store has no key");
    });
    return;
  }
  LoadPending();
  std::vector<StoreProduct> products;
  for (const std::string& id : productIds) {
    const auto price = settings_.prices.find(id);
    // An id without a price is still reported, marked unavailable with price 0, so the listener
    // gets one entry per requested id in the same order.
    StoreProduct p{id, 0, "", price != settings_.prices.end()};
    if (p.available) {
      p.price = price->second;
      p.priceText = PriceText(price->second, settings_.currency);
    }
    products.push_back(p);
  }
  // initialized_ is set before the callback, so the listener may already buy from inside it. The
  // loop walks a copy of pending_ because Deliver can erase entries from the original.
  queue_.push_back([this, products] {
    initialized_ = true;
    if (listener_.initialized) listener_.initialized(products);
    // What an earlier run paid for and never completed.
    for (const Pending& p : std::vector<Pending>(pending_)) Deliver(p);
  });
}

// Without a handler, or with any answer other than Complete, the purchase stays pending. It then
// blocks buying that product again until ConfirmPendingPurchase is called.
void TestStore::Deliver(const Pending& p) {
  if (!listener_.processPurchase) return;
  if (listener_.processPurchase(ToPurchase(p)) == PurchaseProcessingResult::Complete)
    ConfirmPendingPurchase(p.productId);
}

void TestStore::Purchase(const std::string& productId) {
  // The id is captured by value because the callback runs in a later Update, when the caller's
  // string may be gone.
  auto fail = [this, productId](PurchaseFailureReason reason) {
    queue_.push_back([this, productId, reason] {
      if (listener_.purchaseFailed) listener_.purchaseFailed(productId, reason);
    });
  };
  if (!initialized_) return fail(PurchaseFailureReason::PurchasingUnavailable);
  if (std::find(products_.begin(), products_.end(), productId) == products_.end() || !settings_.prices.contains(productId))
    return fail(PurchaseFailureReason::ProductUnavailable);
  for (const Pending& p : pending_)
    if (p.productId == productId) return fail(PurchaseFailureReason::ExistingPurchasePending);
  Pending p;
  p.productId = productId;
  p.transactionId = NewTransactionId();
  p.purchaseTime = NowMilliseconds();
  p.token = Token(settings_.key, settings_.packageName, productId, p.transactionId, p.purchaseTime);
  pending_.push_back(p);
  // Written before the game hears of it: a purchase it never books comes back next launch.
  if (!SavePending()) {
    // The new record is still the last one, so this removes exactly the purchase that could not be
    // written.
    pending_.pop_back();
    return fail(PurchaseFailureReason::PurchasingUnavailable);
  }
  queue_.push_back([this, p] { Deliver(p); });
}

// An id with nothing pending is ignored, so confirming twice changes nothing.
void TestStore::ConfirmPendingPurchase(const std::string& productId) {
  const auto at = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.productId == productId; });
  if (at == pending_.end()) return;
  pending_.erase(at);
  SavePending();
}

void TestStore::Update() {
  // A callback may queue more (a purchase bought from a success message); those wait a frame.
  std::deque<std::function<void()>> now;
  // Callbacks push onto queue_, which would invalidate the loop's iterators if it ran over queue_
  // itself.
  now.swap(queue_);
  for (auto& f : now) f();
}

TestStoreSettings DesktopTestStoreSettings() {
  TestStoreSettings s;
  s.pendingFile = engine::DataDirectory() / "test-store.json";
  nlohmann::json config = nlohmann::json::object();
  std::filesystem::path configDir;
  if (const auto file = Redirar::DefaultConfigFile(); !file.empty()) {
    try {
      std::ifstream in(file);
      config = nlohmann::json::parse(in);
      configDir = file.parent_path();
    } catch (const std::exception& e) {
      spdlog::warn("The test store ignores {}: {}", file.string(), e.what());
    }
  }
  // An empty environment variable falls through to the configuration, and a configuration value
  // that is not a string counts as absent.
  auto value = [&](const char* environment, const char* key) -> std::string {
    if (auto v = Redirar::ProcessEnvironment(environment); v && !v->empty()) return *v;
    if (config.is_object() && config.contains(key) && config[key].is_string()) return config[key].get<std::string>();
    return "";
  };
  s.packageName = value("REDIRAR_TEST_STORE_PACKAGE", "test_store_package");
  if (s.packageName.empty()) s.packageName = "org.redirar.game";
  std::filesystem::path keyFile = value("REDIRAR_TEST_STORE_KEY_FILE", "test_store_key_file");
  if (!keyFile.empty()) {
    // With the environment variable unset, a relative path is taken from the configuration file's
    // directory, so it does not depend on where the game was started.
    if (keyFile.is_relative() && !Redirar::ProcessEnvironment("REDIRAR_TEST_STORE_KEY_FILE")) keyFile = configDir / keyFile;
    std::ifstream in(keyFile);
    // Trailing spaces and a carriage return are stripped next, since a key file with Windows line
    // endings would otherwise produce different tokens.
    if (!std::getline(in, s.key)) spdlog::warn("The test store's key file {} cannot be read", keyFile.string());
    while (!s.key.empty() && (s.key.back() == '\r' || s.key.back() == ' ')) s.key.pop_back();
  }
  try {
    std::ifstream in(CatalogueDirectory() / "test_store.json");
    const nlohmann::json prices = nlohmann::json::parse(in);
    // A list that names no currency keeps the default from TestStoreSettings.
    s.currency = prices.value("currency", s.currency);
    for (const auto& [id, price] : prices.at("prices").items()) s.prices[id] = price.get<double>();
  } catch (const std::exception& e) {
    spdlog::warn("The test store's price list cannot be read: {}; nothing is for sale", e.what());
  }
  return s;
}

}  // namespace Kestrix
