/*
 * Creates the secret keys and checks presented ones against stored digests. NewPlayerKey returns
 * the plain key, PlayerKeyDigest gives the form to store, and the two matching functions hash what
 * was presented before comparing it. Nothing is kept here between calls, so the caller must store
 * the digest.
 */
#include "domain/player_keys.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <stdexcept>

namespace Redirar::Server::Domain {

std::string NewPlayerKey() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    throw std::runtime_error("the random generator failed");
  // Base64 turns 32 bytes into 44 characters, and EVP_EncodeBlock adds a terminating zero, so at
  // least 45 bytes are needed.
  std::array<unsigned char, 48> text{};
  int n = EVP_EncodeBlock(text.data(), bytes.data(), static_cast<int>(bytes.size()));
  // A plain memset could be optimised away because the buffer is not read again.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  std::string key(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(n));
  OPENSSL_cleanse(text.data(), text.size());
  // URL-safe and without padding, so the key travels in a header unchanged.
  while (!key.empty() && key.back() == '=') key.pop_back();
  for (char& c : key) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return key;
}

std::string PlayerKeyDigest(std::string_view key) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> d{};
  SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), d.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(d.size() * 2);
  for (unsigned char b : d) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

// An account has one device id and at most one games service, so one key each.
std::string DeviceHolder() { return "device"; }
std::string ProofHolder() { return "games-service"; }

bool ProofMatches(std::string_view proof, const std::string& digest) {
  // An empty string has a valid SHA-256 digest too, so an empty proof is turned away before it is
  // hashed.
  if (proof.empty() || digest.empty()) return false;
  return PlayerKeyMatches(proof, {digest});
}

bool PlayerKeyMatches(std::string_view key, const std::vector<std::string>& digests) {
  const std::string got = PlayerKeyDigest(key);
  bool match = false;
  // The loop goes on after a match. The length test comes first because the comparison reads 64
  // characters from both sides.
  for (const std::string& d : digests)
    if (d.size() == got.size() && CRYPTO_memcmp(d.data(), got.data(), got.size()) == 0) match = true;
  return match;
}

}  // namespace Redirar::Server::Domain
