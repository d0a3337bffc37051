#pragma once
// Builds a track scene: a physics world; the "Track" object with its surfaces (one
// static mesh collider per material), the checkpoints, the five start lamps and the
// penalty zones; and the player's car "Redirar" on the grid, whose body collider is
// tagged "CarCollider".
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "track/track.h"

namespace Redirar {

void BuildTrackScene(engine::Scene& scene, std::shared_ptr<const Track> track);

// Loads every track file in `folder` and registers its scene under the track's scene
// name. A bad file is logged with its fault and left out; the others still load. With
// `only` (a track's name or scene name) just that track is built and registered:
// building a track (sampling, meshing) is most of the start of a one-race process.
std::vector<std::shared_ptr<const Track>> RegisterTrackScenes(engine::Engine& engine,
                                                              const std::filesystem::path& folder,
                                                              const std::string& only = {});

// The names of the tracks in `folder` ("01", "02", ...), read from their definitions
// without building them; bad files are left out.
std::vector<std::string> TrackNames(const std::filesystem::path& folder);

}  // namespace Redirar
