// Whether a coin-pack purchase the game reports was really paid at its store.
// The server books a purchase only after a verifier has accepted it; each store
// has its own verifier. The one built in serves the desktop test store the game
// ships, whose purchases cost nothing and are signed with a key from settings.
//
// A verifier for a real store must, before it accepts:
//  - check the store's signature over the exact purchase record (or ask the
//    store's server about the purchase token), with the store's public key or
//    service credentials taken from settings, never from the request;
//  - check that the record names our package, the claimed product and the
//    claimed transaction, and that its state is "purchased", not pending,
//    cancelled or refunded;
//  - treat a store that cannot be reached as a failure to retry (the game keeps
//    the purchase pending and offers it again), not as a refusal.
#pragma once

#include <optional>
#include <string>

namespace Redirar::Server::Domain {

struct PurchaseClaim {
  std::int64_t user = 0;
  std::string product;
  std::string transaction;
  std::string payload;  // the store's purchase record as JSON
};

class PurchaseVerifier {
 public:
  virtual ~PurchaseVerifier() = default;
  // nullopt when the purchase is genuine, else the reason it is refused.
  virtual std::optional<std::string> Verify(const PurchaseClaim& claim) const = 0;
};

// The desktop test store: its purchase record carries packageName, productId,
// purchaseTime, purchaseState (0: purchased) and purchaseToken, the hex
// HMAC-SHA256 under the shared test-store key of the package, product,
// transaction and purchase time (see TestStoreToken). Without a key every
// purchase is refused.
class TestStoreVerifier : public PurchaseVerifier {
 public:
  TestStoreVerifier(std::string package_name, std::string key);
  std::optional<std::string> Verify(const PurchaseClaim& claim) const override;

 private:
  std::string package_;
  std::string key_;
};

std::string TestStoreToken(const std::string& key, const std::string& package_name, const std::string& product,
                           const std::string& transaction, std::uint64_t purchase_time);

}  // namespace Redirar::Server::Domain
