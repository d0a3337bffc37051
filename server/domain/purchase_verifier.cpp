/*
 * Decides whether a purchase claim is backed by a signed purchase record. Verify parses the
 * claim's payload, checks its fields against the package and the claimed product, then recomputes
 * the token with TestStoreToken and compares the two. It returns nullopt to accept and otherwise
 * the reason for refusing.
 */
#include "domain/purchase_verifier.h"

#include <openssl/crypto.h>
#include <openssl/hmac.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace Redirar::Server::Domain {

TestStoreVerifier::TestStoreVerifier(std::string package_name, std::string key)
    : package_(std::move(package_name)), key_(std::move(key)) {}

std::string TestStoreToken(const std::string& key, const std::string& package_name, const std::string& product,
                           const std::string& transaction, std::uint64_t purchase_time) {
  // The signer must join the same fields in this order. The newlines keep neighbours apart, so
  // "ab" then "c" signs differently from "a" then "bc".
  std::string message = fmt::format("{}\n{}\n{}\n{}", package_name, product, transaction, purchase_time);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
       message.size(), mac, &len);
  std::string hex;
  for (unsigned int i = 0; i < len; ++i) hex += fmt::format("{:02x}", mac[i]);
  return hex;
}

std::optional<std::string> TestStoreVerifier::Verify(const PurchaseClaim& claim) const {
  if (key_.empty()) return "no store verifier is configured";
  // With exceptions off, malformed JSON yields a discarded value, which is not an object and is
  // refused on the next line.
  auto record = nlohmann::json::parse(claim.payload, nullptr, false);
  if (!record.is_object()) return "payload is not a purchase record";
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto package = text("packageName"), product = text("productId"), token = text("purchaseToken");
  auto time = record.find("purchaseTime");
  auto state = record.find("purchaseState");
  // Requiring an unsigned number keeps out negative and fractional times, which the conversion to
  // uint64 below would alter.
  if (!package || !product || !token || time == record.end() || !time->is_number_unsigned() ||
      state == record.end() || !state->is_number_integer())
    return "payload lacks a field of the purchase record";
  if (*package != package_) return "purchase belongs to another package";
  if (*product != claim.product) return "purchase record names another product";
  if (state->get<std::int64_t>() != 0) return "purchase is not completed";
  // The transaction comes from the claim, so a record signed for one transaction fails under
  // another.
  std::string want = TestStoreToken(key_, package_, claim.product, claim.transaction, time->get<std::uint64_t>());
  if (token->size() != want.size() || CRYPTO_memcmp(token->data(), want.data(), want.size()) != 0)
    return "purchase signature does not match";
  return std::nullopt;
}

}  // namespace Redirar::Server::Domain
