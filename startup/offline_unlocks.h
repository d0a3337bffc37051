#pragma once
// Tracks bought while the game ran offline. The device paid for them out of its own copy
// of the balance, which the server's replaces at every start, and the server refuses the
// times of a track it has not sold. So the start-up sends each one as the purchase it
// would have been online, before the races kept from offline play: the server charges
// the level's price from the coins it holds, or refuses, and its answer is what the
// player owns from then on.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TracksListBehaviour;
class DifficultiesBehaviour;

namespace Redirar {

class Api;

struct OfflineUnlock {
  std::int32_t track = 0;
  std::uint32_t price = 0;  // the level's track price, the one the device paid
};

// The tracks of `local` (the device's unlocked list) that `atServer` lacks, each with
// its level's price, in the device's order. A track or level the catalogue does not
// know is left out: the server would only refuse it.
std::vector<OfflineUnlock> OfflineUnlocks(const std::vector<std::int32_t>& local,
                                          const std::vector<std::int32_t>& atServer, const TracksListBehaviour& tracks,
                                          const DifficultiesBehaviour& difficulties);

struct OfflineUnlocksSent {
  std::vector<std::int32_t> bought;  // the server sold them (201)
  std::vector<std::int32_t> unsent;  // the server could not be reached: the device keeps them for the next start
  std::optional<std::int64_t> coins;  // the server's balance after the last sale
};

// Sends the unlocks one after the other; calls `done` once every reply is in. A track
// the server refused (not enough coins) is neither bought nor unsent: it is locked.
void SendOfflineUnlocks(Api& api, std::vector<OfflineUnlock> unlocks, std::function<void(const OfflineUnlocksSent&)> done);

}  // namespace Redirar
