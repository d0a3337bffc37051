/*
 * Hashes the whole expected header, scheme word included, and compares it with the hash of what a
 * request sent. A header therefore matches only byte for byte, and the credentials are never
 * decoded.
 */
#include "http/basic_auth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <vector>

namespace Redirar::Server::Http {
namespace {

std::array<unsigned char, 32> Digest(std::string_view text) {
  std::array<unsigned char, 32> d{};
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), d.data());
  return d;
}

}  // namespace

BasicAuth::BasicAuth(const std::string& user, const std::string& password) {
  std::string pair = user + ":" + password;
  // Base64 turns every 3 bytes, rounded up, into 4 characters, plus a closing NUL: "game:s3cret"
  // has 11 bytes, so 4 * 4 + 1 = 17. The returned n leaves out the NUL.
  std::vector<unsigned char> b64(4 * ((pair.size() + 2) / 3) + 1);
  int n = EVP_EncodeBlock(b64.data(), reinterpret_cast<const unsigned char*>(pair.data()), static_cast<int>(pair.size()));
  std::string header = "Basic " + std::string(reinterpret_cast<const char*>(b64.data()), static_cast<std::size_t>(n));
  expected_ = Digest(header);
  OPENSSL_cleanse(pair.data(), pair.size());
  OPENSSL_cleanse(header.data(), header.size());
}

bool BasicAuth::Check(std::string_view header) const {
  auto got = Digest(header);
  return CRYPTO_memcmp(got.data(), expected_.data(), got.size()) == 0;
}

}  // namespace Redirar::Server::Http
