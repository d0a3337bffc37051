#include "testing/lap_ghost.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "model/car_data.h"
#include "saves/base64.h"
#include "saves/ghost_file.h"
#include "track/track.h"

namespace Redirar::Server::Testing {

std::string TracksDirectory() { return REDIRAR_TRACKS_DIR; }

std::string LapGhost(std::int64_t track, std::int64_t ms) {
  static std::mutex mutex;
  static std::map<std::int64_t, std::shared_ptr<const ::Redirar::Track>> tracks;
  std::shared_ptr<const ::Redirar::Track> t;
  {
    std::lock_guard lock(mutex);
    auto& slot = tracks[track];
    if (!slot) slot = ::Redirar::LoadTrack(fmt::format("{}/track-{:02}.json", TracksDirectory(), track));
    t = slot;
  }
  const float grid = t->definition.gridDistance;
  const float distance = t->RaceDistance() + 1.0f;  // just over the line
  const auto steps = static_cast<int>(ms / 20);
  auto pose = [&](float along) {
    CarData d;
    const engine::Vector3 p = t->RoadPoint(t->line.Wrap(grid + along), 0);
    d.position = {p.x, p.y + 0.5f, p.z};
    d.rotation = {0, 0, 0, 1};
    return d;
  };
  CarDataCollection lap;
  lap.StartPosition(pose(0));
  for (int i = 1; i <= steps; ++i) {
    CarData d = pose(distance * static_cast<float>(i) / static_cast<float>(steps));
    d.raceTime = i == steps ? static_cast<float>(ms) / 1000.0f : static_cast<float>(i) * 0.02f;
    lap.AddData(d);
  }
  Kestrix::Saves::GhostFile file(lap, Kestrix::Saves::GhostFileCompression::LZ4);
  return Kestrix::Saves::EncodeBase64(Kestrix::Saves::GhostFileSerializer::Default().serialize(file));
}

}  // namespace Redirar::Server::Testing
