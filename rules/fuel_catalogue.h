#pragma once
// The fuel catalogue (content/catalogue/fuel.json): the tank, what fills and drains it,
// and the ids of the fuel sources. The server applies all of it and tells the game the
// amounts in its intro; the game reads the source ids it sends with each change here,
// from the same file, so an id the game sends is one the server knows.
#include <cstdint>
#include <filesystem>

namespace Redirar::Rules {

struct FuelSources {
  std::uint32_t newPlayer = 1;
  std::uint32_t rewardedVideo = 2;
  std::uint32_t timer = 3;
  std::uint32_t multiplayerStartup = 4;
  std::uint32_t multiplayerWin = 5;
  std::uint32_t raceStartup = 6;
  std::uint32_t raceDuration = 7;
};

struct FuelRules {
  int capacity = 10;
  int initial = 10;  // what a new tank holds and what the first grant tops it up to
  int entryFee = 1;
  double consumptionRatePerMinute = 1.0;
  int freeAmount = 3;      // the free canister
  int freeAfter = 3600;    // seconds until the canister refills
  int rewardedAmount = 2;  // a watched advert
  FuelSources sources;
};

// A missing file gives the defaults above; a field left out keeps its default
// (`initialAmount` that of `capacity`). Throws CatalogueError naming the file for a bad
// value: the game keeps amounts in 8 bits and the canister timer in 16, and every source
// needs an id of its own.
FuelRules ReadFuelRules(const std::filesystem::path& file);

}  // namespace Redirar::Rules
