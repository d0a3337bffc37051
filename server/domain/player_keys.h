// Every account has secret keys; a request that acts for a player must carry one
// of them. A key is 32 random bytes from the operating system's generator, sent
// as URL-safe Base64; the store keeps only its SHA-256 digest, so a copy of the
// database does not hold a usable key. Keys are handed out only to whoever shows
// the account's device id, or the proof the account's games service registered
// (creation, linking and the look-ups), never for a player id or a games-service id
// alone: that id is a name other players can see. Each of those holders has one key,
// replaced by its own next look-up only, so nobody's look-up locks another device out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Redirar::Server::Domain {

// The holder a key is issued to.
std::string DeviceHolder();
std::string ProofHolder();

// A new random key (43 characters).
std::string NewPlayerKey();
// The digest that the store keeps for a key.
std::string PlayerKeyDigest(std::string_view key);
// Whether `key` is one of the keys whose digests are given. Every digest is
// compared in full in constant time, so the answer's timing tells nothing.
bool PlayerKeyMatches(std::string_view key, const std::vector<std::string>& digests);
// Whether `proof` is the one whose digest was registered, in constant time; never for
// an empty proof or when none was registered.
bool ProofMatches(std::string_view proof, const std::string& digest);

}  // namespace Redirar::Server::Domain
