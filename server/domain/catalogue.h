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

#include "rules/car_limits.h"
#include "rules/catalogue_file.h"
#include "rules/customization_rows.h"
#include "rules/fuel_catalogue.h"
#include "rules/rewards.h"
#include "rules/trophy_rules.h"

namespace Redirar {
struct Track;
}

namespace Redirar::Server::Domain {

// The game's own trophy kinds, trophy times, item parts and fuel rules: one definition
// for both, in rules/.
using Redirar::Rules::TrophyName;
using Redirar::Rules::TrophyType;
using TrophyTimes = Redirar::Rules::TrophyTimes;
using Part = Redirar::Rules::CustomizationPart;
using Redirar::Rules::DyeType;
using Reward = Redirar::Rules::TrophyReward;
using Redirar::Rules::FuelRules;
using Redirar::Rules::FuelSources;
using Redirar::Rules::CatalogueError;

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

class Catalogue {
 public:
  // Reads DIR/catalogue/{tracks,difficulties,rewards,customizations}.json and,
  // when present, fuel.json (else the FuelRules defaults), through the readers the
  // game uses. Throws CatalogueError naming the file and the fault.
  static Catalogue Load(const std::filesystem::path& content_dir);
  // Reads DIR/<scene>.json for every track; throws CatalogueError when one is missing or bad.
  void LoadLayouts(const std::filesystem::path& tracks_dir);
  // The car's limits laps are checked against, read with the layouts from the same folder;
  // null until LoadLayouts.
  const Redirar::Rules::CarLimits* carLimits() const { return carLimits_ ? &*carLimits_ : nullptr; }
  // Where the shipped trophy ghosts are, beside the tracks folder; empty until LoadLayouts.
  const std::filesystem::path& shadowsDirectory() const { return shadowsDir_; }

  const Track* FindTrack(std::int64_t id) const;  // enabled tracks only
  const Difficulty* FindDifficulty(std::int64_t id) const;
  const Decal* FindDecal(std::int64_t id) const;
  const Addon* FindAddon(std::int64_t id) const;
  const Dye* FindDye(std::int64_t id) const;
  // The reward a trophy of this kind pays on a track of this difficulty; throws
  // Redirar::Rules::UnmappedTrophyType, a CatalogueError, when the row is missing.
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
  std::optional<Redirar::Rules::CarLimits> carLimits_;
  std::filesystem::path shadowsDir_;
  std::vector<Difficulty> difficulties_;
  std::map<std::pair<std::uint32_t, int>, Reward> rewards_;
  std::vector<Decal> decals_;
  std::vector<Addon> addons_;
  std::vector<Dye> dyes_;
  FuelRules fuel_;
};

}  // namespace Redirar::Server::Domain
