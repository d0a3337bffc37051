#pragma once
// A track's surfaces as the physics world sees them: one static collision mesh per
// material of the render mesh, and how each material grips and slows a car. The track
// itself is geometry only; the colliders are made here, where the scene is built.
//
// A mesh's collision tree is costly, so it is built when a scene first needs it and
// kept as long as its track lives: a restart (a reload of the track's scene) reuses it.
// With a tree folder set, the trees outlive the process too: the first race on a track
// writes them there and later processes read them back (a changed track, or a damaged
// file, is built again).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "track/track.h"

namespace Redirar {

struct TrackSurfaces {
  // In the order of the track mesh's submeshes.
  std::vector<std::shared_ptr<const engine::CollisionMesh>> meshes;
};

// Where the surfaces of tracks made from now on keep their collision trees, one file
// per surface material; empty (the default) keeps none.
void KeepCollisionTreesIn(std::filesystem::path folder);

// The same surfaces for every call with the same track, for as long as it lives. Safe
// to call from several threads.
std::shared_ptr<const TrackSurfaces> SurfacesOf(const std::shared_ptr<const Track>& track);

// How a surface or barrier material grips and slows a car.
engine::ColliderSettings SurfaceSettings(const std::string& material);

}  // namespace Redirar
