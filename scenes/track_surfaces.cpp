#include "scenes/track_surfaces.h"

#include <map>
#include <mutex>

namespace Redirar {

std::shared_ptr<const TrackSurfaces> SurfacesOf(const std::shared_ptr<const Track>& track) {
  // Keyed by the track's ownership, so a new track at a freed one's address never
  // finds the old track's meshes.
  static std::mutex mutex;
  static std::map<std::weak_ptr<const Track>, std::shared_ptr<const TrackSurfaces>, std::owner_less<>> kept;
  const std::lock_guard lock(mutex);
  std::erase_if(kept, [](const auto& entry) { return entry.first.expired(); });
  auto& surfaces = kept[track];
  if (!surfaces) {
    auto made = std::make_shared<TrackSurfaces>();
    for (const Submesh& s : track->mesh.submeshes)
      made->meshes.push_back(
          std::make_shared<const engine::CollisionMesh>(track->mesh.VerticesOf(s), track->mesh.IndicesOf(s)));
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
