#pragma once
// A track made real: its definition, the sampled centre line (the autopilot's driving
// line too), what stands beside the road at each sample, and the render mesh whose
// submeshes, one per surface material, scenes/ also turns into the track's static
// colliders. Geometry only: the server checks laps against it without any physics.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "track/driving_line.h"
#include "engine/math.h"
#include "track/braking_boards.h"
#include "track/track_definition.h"

namespace Redirar {

struct TrackSample {
  float roll = 0;  // radians; positive lifts the left edge
  float runOff[2] = {10, 10};  // left, right, from the road's edge to the barrier
  std::string runOffMaterial[2];
  std::string barrier[2];
  bool kerb[2] = {false, false};
};

struct Submesh {
  std::string material;
  std::uint32_t firstVertex = 0, vertexCount = 0;
  std::uint32_t firstIndex = 0, indexCount = 0;
};

struct TrackMesh {
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector3> normals;
  std::vector<std::uint32_t> indices;  // into vertices, three per triangle
  std::vector<Submesh> submeshes;
  // One submesh's triangles with indices counted from its first vertex.
  std::vector<engine::Vector3> VerticesOf(const Submesh& submesh) const;
  std::vector<std::uint32_t> IndicesOf(const Submesh& submesh) const;
};

struct Track {
  TrackDefinition definition;
  Race::DrivingLine line;
  std::vector<TrackSample> samples;  // one per line point
  TrackMesh mesh;
  // Distance along the line of each checkpoint, in position order (the finish of a
  // closed track at the line's length).
  std::vector<float> checkpointDistances;
  // The 150, 100 and 50 m boards before the bends that need hard braking.
  std::vector<BrakingBoard> brakingBoards;
  // The land all round, a metre below the track's lowest point: what a car that leaves
  // the circuit comes down on, and what the window draws out to the horizon.
  float landHeight = 0;
  static constexpr float kLandHalfSize = 4000;  // m each way from the middle

  const std::string& Name() const { return definition.name; }
  const std::string& SceneName() const { return definition.scene; }
  // The road surface at `distance`, `lateral` metres to the right of the centre.
  engine::Vector3 RoadPoint(float distance, float lateral) const;
  // What stands beside the road at `distance`: the sample at or before it.
  const TrackSample& SampleAt(float distance) const;
  // From the grid to the finish line along the centre line.
  float RaceDistance() const { return checkpointDistances.back() - definition.gridDistance; }
};

// Samples and meshes a definition, checking what only the geometry can show (bends
// that do not fit between their neighbours, places beyond the end of the line).
std::shared_ptr<const Track> BuildTrack(TrackDefinition definition);
std::shared_ptr<const Track> LoadTrack(const std::filesystem::path& file);

}  // namespace Redirar
