// What the server sells and pays for: tracks with their trophy times, difficulty
// levels with their prices, the reward rows per difficulty and trophy, and the
// customization items. Read once at start from the same authored content the
// game ships, so a price the client shows is the price the server charges.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Redirar {
struct Track;
}

namespace Redirar::Server::Domain {

enum class TrophyType { Bronze = 0, Silver = 1, Gold = 2, Platinum = 3, Empty = 4 };
const char* TrophyName(TrophyType t);

// Customizable parts of the car; 0 is "None" in the game's enumeration.
enum class Part { None = 0, CarBody = 1, Wheels = 2, Helmet = 3 };
enum class DyeType { Main = 0, Additional = 1 };

struct TrophyTimes {
  float bronze = 0, silver = 0, gold = 0, platinum = 0;  // seconds
  float Of(TrophyType t) const;
};

struct Track {
  std::int64_t id = 0;
  std::uint32_t difficultyId = 0;
  std::string scene;
  float requiredTimeForUpload = 0;
  TrophyTimes trophyTimes;
  bool unlocked = false;
  std::string name;  // as players see it
  // The track itself (centre line, checkpoints, grid), from its track file; laps are
  // checked against it. Null until LoadLayouts.
  std::shared_ptr<const ::Redirar::Track> layout = nullptr;
};

struct Difficulty {
  std::uint32_t id = 0;
  std::uint32_t trophyRequirement = 0;
  std::uint32_t difficultyPrice = 0;
  std::uint32_t trackPrice = 0;
  std::string name;
};

struct Reward {
  std::uint32_t currency = 0;
  std::uint32_t trophies = 0;
};

struct Decal {
  std::uint32_t id = 0;
  std::uint32_t price = 0;
  std::uint32_t colorsCount = 1;
  Part part = Part::None;
};

struct Addon {
  std::uint32_t id = 0;
  std::uint32_t price = 0;
  Part part = Part::None;
};

struct Dye {
  std::uint32_t id = 0;
  std::uint32_t price = 0;
  Part part = Part::None;
  DyeType type = DyeType::Main;
  bool unlocked = false;
};

// The server's ids of the fuel sources; the game's scene data names the same ids.
struct FuelSources {
  std::int64_t newPlayer = 1;
  std::int64_t rewardedVideo = 2;
  std::int64_t timer = 3;
  std::int64_t multiplayerStartup = 4;
  std::int64_t multiplayerWin = 5;
  std::int64_t raceStartup = 6;
  std::int64_t raceDuration = 7;
};

// The tank and what fills and drains it, shared with the game through the intro.
struct FuelRules {
  int capacity = 10;
  int initial = 10;  // what a new tank holds and what "fuels/inits" tops it up to
  int entryFee = 1;
  double consumptionRatePerMinute = 1.0;
  int freeAmount = 3;     // the free canister
  int freeAfter = 3600;   // seconds until the canister refills
  int rewardedAmount = 2; // a watched advert
  FuelSources sources;
};

class CatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Catalogue {
 public:
  // Reads DIR/catalogue/{tracks,difficulties,rewards,customizations}.json and,
  // when present, fuel.json (else the FuelRules defaults).
  // Throws CatalogueError naming the file and the fault.
  static Catalogue Load(const std::filesystem::path& content_dir);
  // Reads DIR/<scene>.json for every track; throws CatalogueError when one is missing or bad.
  void LoadLayouts(const std::filesystem::path& tracks_dir);

  const Track* FindTrack(std::int64_t id) const;  // enabled tracks only
  const Difficulty* FindDifficulty(std::int64_t id) const;
  const Decal* FindDecal(std::int64_t id) const;
  const Addon* FindAddon(std::int64_t id) const;
  const Dye* FindDye(std::int64_t id) const;
  // The reward a trophy of this kind pays on a track of this difficulty; throws
  // CatalogueError when the row is missing (an authoring fault).
  Reward RewardFor(std::uint32_t difficulty, TrophyType t) const;

  const std::vector<Track>& tracks() const { return tracks_; }
  const FuelRules& fuel() const { return fuel_; }
  std::vector<std::int64_t> StartingTracks() const;
  // Items that cost nothing: every player owns them from the start.
  std::vector<std::int64_t> FreeDecals() const;
  std::vector<std::int64_t> FreeAddons() const;
  std::vector<std::int64_t> FreeDyes() const;

  // Test and tool use: build one in memory.
  std::vector<Track>& mutable_tracks() { return tracks_; }
  std::vector<Difficulty>& mutable_difficulties() { return difficulties_; }
  std::map<std::pair<std::uint32_t, int>, Reward>& mutable_rewards() { return rewards_; }
  std::vector<Decal>& mutable_decals() { return decals_; }
  std::vector<Addon>& mutable_addons() { return addons_; }
  std::vector<Dye>& mutable_dyes() { return dyes_; }
  FuelRules& mutable_fuel() { return fuel_; }

 private:
  std::vector<Track> tracks_;
  std::vector<Difficulty> difficulties_;
  std::map<std::pair<std::uint32_t, int>, Reward> rewards_;
  std::vector<Decal> decals_;
  std::vector<Addon> addons_;
  std::vector<Dye> dyes_;
  FuelRules fuel_;
};

}  // namespace Redirar::Server::Domain
