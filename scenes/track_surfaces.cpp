#include "scenes/track_surfaces.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace Redirar {

namespace {

std::mutex mutex;
std::filesystem::path treeFolder;

// The scene name comes from the track file: only a plain name makes a file name.
bool PlainName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
  });
}

std::filesystem::path TreeFile(const Track& track, std::size_t submesh) {
  if (treeFolder.empty() || !PlainName(track.SceneName())) return {};
  return treeFolder / (track.SceneName() + "-" + std::to_string(submesh) + ".bvh");
}

}  // namespace

void KeepCollisionTreesIn(std::filesystem::path folder) {
  const std::lock_guard lock(mutex);
  treeFolder = std::move(folder);
}

std::shared_ptr<const TrackSurfaces> SurfacesOf(const std::shared_ptr<const Track>& track) {
  // Keyed by the track's ownership, so a new track at a freed one's address never
  // finds the old track's meshes.
  static std::map<std::weak_ptr<const Track>, std::shared_ptr<const TrackSurfaces>, std::owner_less<>> kept;
  const std::lock_guard lock(mutex);
  std::erase_if(kept, [](const auto& entry) { return entry.first.expired(); });
  auto& surfaces = kept[track];
  if (!surfaces) {
    auto made = std::make_shared<TrackSurfaces>();
    const auto& submeshes = track->mesh.submeshes;
    for (std::size_t k = 0; k < submeshes.size(); ++k)
      made->meshes.push_back(std::make_shared<const engine::CollisionMesh>(
          track->mesh.VerticesOf(submeshes[k]), track->mesh.IndicesOf(submeshes[k]), TreeFile(*track, k)));
    surfaces = std::move(made);
  }
  return surfaces;
}

engine::ColliderSettings SurfaceSettings(const std::string& material) {
  engine::ColliderSettings s;
  s.material = material;
  if (material == "Kerb") {
    s.grip = 0.95f;
    s.rollingDrag = 0.5f;
  } else if (material == "Grass") {
    s.grip = 0.55f;
    s.rollingDrag = 3.0f;
  } else if (material == "Gravel") {
    s.grip = 0.45f;
    s.rollingDrag = 9.0f;
  } else if (material == "Sand") {
    s.grip = 0.4f;
    s.rollingDrag = 12.0f;
  } else if (IsBarrierMaterial(material)) {
    s.friction = material == "Pneu_barrier" ? 0.9f : 0.5f;
  }
  return s;
}

}  // namespace Redirar
