// Every account has secret keys; a request that acts for a player must carry one
// of them. A key is 32 random bytes from the operating system's generator, sent
// as URL-safe Base64; the store keeps only its SHA-256 digest, so a copy of the
// database does not hold a usable key. Keys are handed out only to whoever
// shows the account's device or games-service id (creation and the look-ups),
// never for a player id.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Redirar::Server::Domain {

// How many keys an account keeps: one per recent sign-in, so a player who signs in
// on a second device does not lock out the first.
inline constexpr int kPlayerKeysKept = 4;

// A new random key (43 characters).
std::string NewPlayerKey();
// The digest that the store keeps for a key.
std::string PlayerKeyDigest(std::string_view key);
// Whether `key` is one of the keys whose digests are given. Every digest is
// compared in full in constant time, so the answer's timing tells nothing.
bool PlayerKeyMatches(std::string_view key, const std::vector<std::string>& digests);

}  // namespace Redirar::Server::Domain
