#pragma once
// The track and difficulty catalogues. The rows are authored content
// (content/catalogue/tracks.json and difficulties.json, read by the same readers as the
// game server's, rules/track_rows.h, so a price the game shows is the price the server
// charges); the code only reads them. Every lookup sees the enabled tracks only, in file order, and the first
// matching row wins. Lists are built fresh on each call.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "model/catalogue_directory.h"
#include "model/track_price.h"
#include "progress/trophy.h"
#include "rules/catalogue_file.h"
#include "rules/track_rows.h"

struct TrackRecordTimes {
  float national = 0;
  float world = 0;
};

struct TrackStats {
  float personalBest = 0;
  TrackRank nationalRank = TrackRank::CreateEmpty();
  TrackRank worldRank = TrackRank::CreateEmpty();
};

struct TrackData {
  std::int32_t id = 0;
  std::string name;
  std::uint32_t difficultyId = 0;
  std::string scene;  // begins with "track-"; the track's key in the object store
  std::string preview;
  std::string tile;
  std::string pressedTile;
  float requiredTimeForUpload = 0;  // races faster than this upload their ghost
  TrackTrophyTimes trophyTimes;
  std::string leaderboardId;  // empty: no leaderboard, and left out of the save file
  bool enabled = false;
  bool unlocked = false;  // open from the start

  // The stored statistic's national and world records, read from the object store on
  // every call; zeros for a track never raced.
  TrackRecordTimes GetRecordTimes() const;
};

// A difficulty level is its authored row as it stands.
using Difficulty = Redirar::Rules::DifficultyRow;

// The exception's own default message; callers tell tracks apart by trackId.
class UnknownTrack : public std::runtime_error {
 public:
  explicit UnknownTrack(std::int32_t trackId)
      : std::runtime_error("Exception of type 'UnknownTrack' was thrown."), trackId(trackId) {}
  std::int32_t trackId;
};

class UnknownTrackScene : public std::runtime_error {
 public:
  explicit UnknownTrackScene(const std::string& sceneName)
      : std::runtime_error("Uknown track \"" + sceneName + "\""), sceneName(sceneName) {}
  std::string sceneName;
};

class UnknownDifficulty : public std::runtime_error {
 public:
  explicit UnknownDifficulty(std::uint32_t difficultyId)
      : std::runtime_error("UnknownDifficulty " + std::to_string(difficultyId)), difficultyId(difficultyId) {}
  std::uint32_t difficultyId;
};

// Bad authored content: names the file and the fault.
using CatalogueFileError = Redirar::Rules::CatalogueError;

// Only the lookup the race needs.
class TracksList {
 public:
  virtual ~TracksList() = default;
  virtual TrackData getTrackByScene(const std::string& sceneName) const = 0;
};

class TracksListBehaviour : public engine::BaseBehaviour, public TracksList {
 public:
  explicit TracksListBehaviour(std::vector<TrackData> tracks) : tracks(std::move(tracks)) {}

  std::vector<TrackData> getEnabledTracks() const;
  // Throws UnknownTrack.
  TrackData getTrack(std::int32_t trackId) const;
  // Exact, case-sensitive match; throws UnknownTrackScene.
  TrackData getTrackByScene(const std::string& sceneName) const override;
  std::vector<TrackData> getTracks(std::uint32_t difficultyId) const;
  std::vector<TrackData> getUnlockedTracks() const;
  std::vector<TrackData> getEnabledLeaderboardTracks() const;

  std::vector<TrackData> tracks;
};

class DifficultiesBehaviour : public engine::BaseBehaviour {
 public:
  explicit DifficultiesBehaviour(std::vector<Difficulty> difficulties) : difficulties(std::move(difficulties)) {}

  // Throws UnknownDifficulty.
  Difficulty getDifficulty(std::uint32_t difficultyId) const;
  TrackPrice GetTrackPrice(std::uint32_t difficultyId) const { return TrackPrice(getDifficulty(difficultyId).trackPrice); }

  std::vector<Difficulty> difficulties;
};

// A scene is a track scene if and only if its name begins with "track-".
inline bool IsTrackSceneName(const std::string& name) { return name.starts_with("track-"); }

// Reading the authored rows; each throws CatalogueFileError naming the file.
std::vector<TrackData> LoadTracks(const std::filesystem::path& file);
std::vector<Difficulty> LoadDifficulties(const std::filesystem::path& file);
// content/catalogue of the running build ($REDIRAR_CONTENT_DIR wins).
std::vector<TrackData> ShippedTracks();
std::vector<Difficulty> ShippedDifficulties();
