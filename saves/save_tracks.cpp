/*
 * Builds the list of track ids and scenes that the save file uses, from a plain JSON array or from
 * the game's catalogue.
 */
#include "saves/save_tracks.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "rules/track_rows.h"

namespace Kestrix::Saves {

std::vector<SaveTrack> LoadSaveTracks(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("Cannot read track list " + path);
  try {
    const nlohmann::json rows = nlohmann::json::parse(in);
    // Caught below and rethrown with the path, like a parse failure or a missing field.
    if (!rows.is_array()) throw std::runtime_error("expected an array of tracks");
    std::vector<SaveTrack> tracks;
    for (const auto& row : rows) {
      tracks.push_back({row.at("id").get<std::int32_t>(), row.at("scene").get<std::string>()});
    }
    return tracks;
  } catch (const std::exception& e) {
    throw std::runtime_error("Invalid track list " + path + ": " + e.what());
  }
}

std::vector<SaveTrack> LoadCatalogueSaveTracks(const std::string& path) {
  std::vector<SaveTrack> tracks;
  // Tracks that are disabled or lack a leaderboard id are left out; a StatisticSerializer given
  // this list answers their scenes with "Unknown track".
  for (const Redirar::Rules::TrackRow& row : Redirar::Rules::ReadTrackRows(path))
    if (row.enabled && !row.leaderboardId.empty()) tracks.push_back({row.id, row.scene});
  return tracks;
}

std::vector<SaveTrack> ShippedSaveTracks() {
  const char* content = std::getenv("REDIRAR_CONTENT_DIR");
  // An empty variable counts as unset.
  const std::string dir = content != nullptr && *content != '\0' ? content : REDIRAR_DEFAULT_CONTENT_DIR;
  return LoadCatalogueSaveTracks(dir + "/catalogue/tracks.json");
}

}  // namespace Kestrix::Saves
