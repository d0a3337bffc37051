/*
 * Answers with the menu scene's fixed name, or with a track looked up in the shipped catalogue.
 */
#include "app/first_screen.h"

#include <spdlog/spdlog.h>

#include "progress/track_catalogue.h"
#include "startup/scene_loader.h"

namespace app {

std::string FirstScene() { return Redirar::kMainMenuScene; }

std::string FirstTrack() {
  try {
    for (const TrackData& track : ShippedTracks())
      if (track.enabled) return track.scene;
  } catch (const std::exception& e) {
    spdlog::warn("Track catalogue: {}; starting on track-01", e.what());
  }
  // Also reached, without a warning, when no track is enabled.
  return "track-01";
}

}  // namespace app
