#pragma once
// The rows of the track and difficulty catalogues (content/catalogue/tracks.json and
// difficulties.json) as authored. The game keeps every row and looks only at the enabled
// ones; the server sells and pays from the same rows, so a price or a trophy time the
// game shows is the one the server applies.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "rules/trophy_rules.h"

namespace Redirar::Rules {

struct TrackRow {
  std::int32_t id = 0;
  std::string name;
  std::uint32_t difficultyId = 0;
  std::string scene;  // begins with "track-"
  std::string preview;
  std::string tile;
  std::string pressedTile;
  float requiredTimeForUpload = 0;  // seconds: faster races carry their ghost
  TrophyTimes trophyTimes;
  std::string leaderboardId;  // empty: no leaderboard
  bool enabled = false;
  bool unlocked = false;  // open from the start
};

struct DifficultyRow {
  std::uint32_t id = 0;
  std::string name;
  std::string background;
  std::string pressed;
  std::uint32_t trophyRequirement = 0;  // trophies at which the level opens by itself
  std::uint32_t difficultyPrice = 0;    // coins to open it before that
  std::uint32_t trackPrice = 0;         // coins for one locked track of the level
};

// Every row in file order, disabled ones too. Pictures may be left out; every other
// field must be there. Throws CatalogueError naming the file, and the track's scene.
std::vector<TrackRow> ReadTrackRows(const std::filesystem::path& file);
// Pictures may be left out; names, the requirement and both prices must be there.
std::vector<DifficultyRow> ReadDifficultyRows(const std::filesystem::path& file);

}  // namespace Redirar::Rules
