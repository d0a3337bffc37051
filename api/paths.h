#pragma once
// The endpoint paths of the game server, relative to the server's address.
//
// Numbers are written in decimal without grouping. The intro date is form-encoded.
// Texts that come from outside (a games-service or device id) are percent-encoded as a
// path segment: an id holding "/", "?" or ".." must never reach another endpoint. Ids
// made of letters, digits, "-", "_", "." and "~" go through unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Redirar::Paths {

// Form encoding: space as "+", every byte outside A-Z a-z 0-9 - _ . ~ as %XX.
std::string FormEncode(std::string_view text);
// One path segment: every byte outside A-Z a-z 0-9 - _ . ~ as %XX, and a segment of
// only dots escaped too, so that it cannot climb or collapse the path.
std::string PathSegment(std::string_view text);

std::string GooglePlayPlayer(std::string_view gid);           // users/{0}/googleplay
std::string DevicePlayer(std::string_view deviceId);          // users/{0}/device
inline constexpr const char* kUsers = "users";
inline constexpr const char* kDeviceUsers = "users/devices";
std::string LinkAccounts(std::int32_t deviceAccountId);        // users/{0}/links
std::string UserIntro(std::int32_t userId, std::string_view date);  // intros/{0}?date={1}
std::string UserProfile(std::int32_t userId);                  // users/{0}
inline constexpr const char* kFinishedRaces = "finishedraces";
std::string TrackPosition(std::int32_t userId, std::uint32_t track);  // positions/{0}/tracks/{1}
std::string TrophiesPosition(std::int32_t userId);             // positions/{0}/trophies
std::string TrophiesSeen(std::int32_t userId);                 // trophies/{0}/seen
// leaderboards/{0}?offset={1}&limit={2}&country={3}; no country gives "country=".
std::string Leaderboards(std::uint32_t track, std::uint32_t offset, std::uint32_t limit,
                         std::optional<std::uint32_t> country);
// leaderboard/multiplayer?user_id={0}&offset={1}&limit={2}&country={3}
std::string MultiplayerLeaderboards(std::int32_t userId, std::uint32_t offset, std::uint32_t limit,
                                    std::optional<std::uint32_t> country);
// ghosts/{0}/tracks/{1}?pb={2}&wr={3}&nr={4}, each wish 1 or 0
std::string Ghosts(std::int32_t userId, std::uint32_t track, bool personal, bool world, bool national);
// ghosts/{0}/tracks/{1}?pb=0&wr=0&nr=0&rank={2}&country={3}: one row of a board as the rival
std::string RivalGhost(std::int32_t userId, std::uint32_t track, std::uint32_t rank, std::optional<std::uint32_t> country);
inline constexpr const char* kTransactions = "transactions";
inline constexpr const char* kPurchases = "transactions/purchases";
inline constexpr const char* kFreeCoins = "transactions/freecoins";
inline constexpr const char* kFuels = "fuels";
inline constexpr const char* kFuelInits = "fuels/inits";
std::string FindRoom(std::int32_t userId);                     // rooms/find?user_id={0}
std::string Room(std::uint32_t roomId);                        // rooms/{0}
std::string RoomRaceTimes(std::uint32_t roomId);               // rooms/{0}/racetimes
std::string RoomUser(std::uint32_t roomId, std::int32_t userId);    // rooms/{0}/users/{1}
std::string FinishRoom(std::uint32_t roomId, std::int32_t userId);  // rooms/{0}/finish?user_id={1}
std::string Customizations(std::int32_t userId);               // customizations/{0}
std::string UnlockedCustomizations(std::int32_t userId);       // customizations/{0}/unlocked
inline constexpr const char* kOneSignalUsers = "onesignalusers";
std::string OneSignalUser(std::uint32_t subscriptionId);       // onesignalusers/{0}
std::string NextPromo(std::int32_t userId);                    // promos/{0}/next
std::string PromoBackground(std::uint32_t promoId);            // promos/{0}/background
std::string AdvertToken(std::int64_t promoId);                 // promos/{0}/tokens
inline constexpr const char* kPromos = "promos";

}  // namespace Redirar::Paths
