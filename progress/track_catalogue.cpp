/*
 * Builds the track and difficulty lists from the authored rows and answers queries on them.
 * Loading keeps disabled rows in the list; they are hidden only when a query runs. List queries
 * share one filter helper that adds the enabled test to the caller's own, while single lookups
 * scan the list themselves and throw when nothing matches.
 */
#include "progress/track_catalogue.h"

#include <algorithm>
#include <cstdlib>

#include "engine/resources.h"
#include "progress/game_settings.h"

TrackRecordTimes TrackData::GetRecordTimes() const {
  // Statistics are looked up by scene name, not by id, so renaming a scene cuts the track off from
  // its stored records.
  const Statistic stored = GameSettings::GetInstance().getTrackStatistic(scene);
  return {stored.NationalRecord, stored.WorldRecord};
}

namespace {

// `keep` runs only on enabled rows, because the flag is tested first.
template <class Keep>
std::vector<TrackData> EnabledRows(const std::vector<TrackData>& tracks, Keep keep) {
  std::vector<TrackData> found;
  std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(found),
               [&](const TrackData& t) { return t.enabled && keep(t); });
  return found;
}

}  // namespace

std::vector<TrackData> TracksListBehaviour::getEnabledTracks() const {
  return EnabledRows(tracks, [](const TrackData&) { return true; });
}

TrackData TracksListBehaviour::getTrack(std::int32_t trackId) const {
  for (const TrackData& t : tracks)
    if (t.enabled && t.id == trackId) return t;
  // A disabled track ends here just like an id that does not exist.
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
  // Difficulties have no enabled test: each row in the list can be found.
  for (const Difficulty& d : difficulties)
    if (d.id == difficultyId) return d;
  throw UnknownDifficulty(difficultyId);
}

std::vector<TrackData> LoadTracks(const std::filesystem::path& file) {
  std::vector<TrackData> tracks;
  // The strings are moved out of the rows, so the reference must stay non-const; with a const one
  // the moves would quietly become copies.
  for (Redirar::Rules::TrackRow& r : Redirar::Rules::ReadTrackRows(file)) {
    TrackData t;
    t.id = r.id;
    t.name = std::move(r.name);
    t.difficultyId = r.difficultyId;
    t.scene = std::move(r.scene);
    t.preview = std::move(r.preview);
    t.tile = std::move(r.tile);
    t.pressedTile = std::move(r.pressedTile);
    t.requiredTimeForUpload = r.requiredTimeForUpload;
    t.trophyTimes = TrackTrophyTimes(r.trophyTimes);
    t.leaderboardId = std::move(r.leaderboardId);
    t.enabled = r.enabled;
    t.unlocked = r.unlocked;
    tracks.push_back(std::move(t));
  }
  return tracks;
}

std::vector<Difficulty> LoadDifficulties(const std::filesystem::path& file) {
  // No conversion is needed, since Difficulty is an alias of the row type.
  return Redirar::Rules::ReadDifficultyRows(file);
}

std::vector<TrackData> ShippedTracks() { return LoadTracks(CatalogueDirectory() / "tracks.json"); }
std::vector<Difficulty> ShippedDifficulties() { return LoadDifficulties(CatalogueDirectory() / "difficulties.json"); }
