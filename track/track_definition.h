#pragma once
// A track as its designer writes it (content/tracks/track-<name>.json): the centre line
// as corners joined by straights, each corner rounded to its radius, and everything
// else placed by distance along that line in metres. Reading checks every field; a
// bad file throws TrackFileError naming the file and the fault.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Redirar {

struct TrackFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class TrackSide { Left, Right };

struct TrackCorner {
  float x = 0, z = 0;
  float y = 0;       // height at the corner, eased linearly between corners
  float radius = 0;  // of the bend rounding the corner; 0 only at the ends of an open track
  float bank = 0;    // degrees, the outside of the bend raised
  std::optional<float> width;
};

// A stretch of one or both sides whose run-off or barrier differs from the track's own.
struct SideRun {
  std::vector<TrackSide> sides;
  float from = 0, to = 0;
  std::optional<float> runOff;
  std::optional<std::string> runOffMaterial;
  std::optional<std::string> barrier;
};

struct KerbRun {
  std::vector<TrackSide> sides;
  float from = 0, to = 0;
};

struct CheckpointDefinition {
  int position = 0;
  float distance = 0;
  bool finish = false;
};

struct PenaltyZoneDefinition {
  int id = 0;
  float from = 0, to = 0;
  TrackSide side = TrackSide::Right;
  float offset = 0;  // from the road's edge to the zone
  float width = 10;
};

struct TrackDefinition {
  std::string file;  // where it was read from, for messages
  std::string name;
  std::string title;
  std::string scene;       // "track-" + name
  std::string difficulty;  // "easy", "medium" or "hard"
  bool closed = true;
  bool night = false;  // raced under floodlights
  float width = 12;
  float runOff = 10;
  std::string runOffMaterial = "Grass";
  std::string barrier = "Pneu_barrier";
  float barrierHeight = 1.2f;
  std::vector<TrackCorner> corners;
  float gridDistance = 0;
  float lightsDistance = 0;
  float lightsHeight = 6;
  std::vector<CheckpointDefinition> checkpoints;
  std::vector<PenaltyZoneDefinition> penaltyZones;
  std::vector<SideRun> sides;
  std::vector<KerbRun> kerbs;
};

// Surfaces a car may roll on and barriers it may hit.
bool IsRunOffMaterial(const std::string& material);
bool IsBarrierMaterial(const std::string& material);

TrackDefinition ParseTrack(const nlohmann::json& document, const std::string& file);
TrackDefinition ReadTrackFile(const std::filesystem::path& path);
// The shipped track files in a tracks folder, by name.
std::vector<std::filesystem::path> TrackFiles(const std::filesystem::path& folder);
// content/tracks of the running build (REDIRAR_CONTENT_DIR in the environment wins).
std::filesystem::path DefaultTracksFolder();

}  // namespace Redirar
