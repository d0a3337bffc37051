/*
 * Finds a shipped ghost by a path built from scene and shadow name and decodes it as a stored
 * record, turning failures into an empty result.
 */
#include "progress/trophy_ghosts.h"

#include <spdlog/spdlog.h>

#include "engine/resources.h"
#include "saves/object_record.h"

std::string TrophyGhostResource(const std::string& scene, ShadowType type) {
  return "Shadows/" + scene + "/" + scene + "-" + ShadowTypeTranslation::Translate(type);
}

std::optional<CarDataCollection> LoadShippedTrophyGhost(const std::string& scene, ShadowType type) {
  const std::string path = TrophyGhostResource(scene, type);
  const auto bytes = engine::LoadResourceBytes(path);
  // Absence is an ordinary result here; the error below is for bytes that exist but do not decode.
  if (!bytes) return std::nullopt;
  try {
    return Kestrix::Saves::ReadObjectRecord<CarDataCollection>(*bytes);
  } catch (const std::exception& e) {
    spdlog::error("Shipped ghost {} cannot be read: {}", path, e.what());
    return std::nullopt;
  }
}
