#include "progress/track_catalogue.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/resources.h"
#include "progress/game_settings.h"

using nlohmann::json;

TrackRecordTimes TrackData::GetRecordTimes() const {
  const Statistic stored = GameSettings::GetInstance().getTrackStatistic(scene);
  return {stored.NationalRecord, stored.WorldRecord};
}

namespace {

template <class Keep>
std::vector<TrackData> EnabledRows(const std::vector<TrackData>& tracks, Keep keep) {
  std::vector<TrackData> found;
  std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(found),
               [&](const TrackData& t) { return t.enabled && keep(t); });
  return found;
}

json ReadJson(const std::filesystem::path& file, const char* key) {
  std::ifstream in(file);
  if (!in) throw CatalogueFileError("Cannot read catalogue " + file.string());
  try {
    json doc = json::parse(in);
    json rows = doc.at(key);
    if (!rows.is_array()) throw CatalogueFileError(std::string("\"") + key + "\" must be an array");
    return rows;
  } catch (const std::exception& e) {
    throw CatalogueFileError("Invalid catalogue " + file.string() + ": " + e.what());
  }
}

}  // namespace

std::vector<TrackData> TracksListBehaviour::getEnabledTracks() const {
  return EnabledRows(tracks, [](const TrackData&) { return true; });
}

TrackData TracksListBehaviour::getTrack(std::int32_t trackId) const {
  for (const TrackData& t : tracks)
    if (t.enabled && t.id == trackId) return t;
  throw UnknownTrack(trackId);
}

TrackData TracksListBehaviour::getTrackByScene(const std::string& sceneName) const {
  for (const TrackData& t : tracks)
    if (t.enabled && t.scene == sceneName) return t;
  throw UnknownTrackScene(sceneName);
}

std::vector<TrackData> TracksListBehaviour::getTracks(std::uint32_t difficultyId) const {
  return EnabledRows(tracks, [&](const TrackData& t) { return t.difficultyId == difficultyId; });
}

std::vector<TrackData> TracksListBehaviour::getUnlockedTracks() const {
  return EnabledRows(tracks, [](const TrackData& t) { return t.unlocked; });
}

std::vector<TrackData> TracksListBehaviour::getEnabledLeaderboardTracks() const {
  return EnabledRows(tracks, [](const TrackData& t) { return !t.leaderboardId.empty(); });
}

Difficulty DifficultiesBehaviour::getDifficulty(std::uint32_t difficultyId) const {
  for (const Difficulty& d : difficulties)
    if (d.id == difficultyId) return d;
  throw UnknownDifficulty(difficultyId);
}

std::vector<TrackData> LoadTracks(const std::filesystem::path& file) {
  std::vector<TrackData> tracks;
  for (const json& row : ReadJson(file, "tracks")) {
    try {
      TrackData t;
      t.id = row.at("id").get<std::int32_t>();
      t.name = row.at("name").get<std::string>();
      t.difficultyId = row.at("difficultyId").get<std::uint32_t>();
      t.scene = row.at("scene").get<std::string>();
      t.preview = row.value("preview", "");
      t.tile = row.value("tile", "");
      t.pressedTile = row.value("pressedTile", "");
      t.requiredTimeForUpload = row.at("requiredTimeForUpload").get<float>();
      const json& times = row.at("trophyTimes");
      t.trophyTimes = TrackTrophyTimes(times.at("bronze").get<float>(), times.at("silver").get<float>(),
                                       times.at("gold").get<float>(), times.at("platinum").get<float>());
      t.leaderboardId = row.at("leaderboardId").get<std::string>();
      t.enabled = row.at("enabled").get<bool>();
      t.unlocked = row.at("unlocked").get<bool>();
      tracks.push_back(std::move(t));
    } catch (const json::exception& e) {
      throw CatalogueFileError("Invalid catalogue " + file.string() + ": track " + row.value("scene", "?") + ": " +
                               e.what());
    }
  }
  return tracks;
}

std::vector<Difficulty> LoadDifficulties(const std::filesystem::path& file) {
  std::vector<Difficulty> difficulties;
  for (const json& row : ReadJson(file, "difficulties")) {
    try {
      difficulties.push_back({row.at("id").get<std::uint32_t>(), row.at("name").get<std::string>(),
                              row.value("background", ""), row.value("pressed", ""),
                              row.at("trophyRequirement").get<std::uint32_t>(),
                              row.at("difficultyPrice").get<std::uint32_t>(), row.at("trackPrice").get<std::uint32_t>()});
    } catch (const json::exception& e) {
      throw CatalogueFileError("Invalid catalogue " + file.string() + ": " + e.what());
    }
  }
  return difficulties;
}

std::vector<TrackData> ShippedTracks() { return LoadTracks(CatalogueDirectory() / "tracks.json"); }
std::vector<Difficulty> ShippedDifficulties() { return LoadDifficulties(CatalogueDirectory() / "difficulties.json"); }
