#pragma once
// The trophy ghosts shipped with the game: read-only resources at
// "Shadows/" + scene + "/" + scene + "-" + shadow name, in the object store's own record
// form, so a shipped ghost and a stored one are read by the same code.
#include <optional>
#include <string>

#include "model/car_data.h"
#include "model/shadow_type.h"

// "Shadows/track-harbour/track-harbour-gold"
std::string TrophyGhostResource(const std::string& scene, ShadowType type);
// Nothing when the resource is missing or cannot be read (logged).
std::optional<CarDataCollection> LoadShippedTrophyGhost(const std::string& scene, ShadowType type);
