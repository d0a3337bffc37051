#pragma once
// The look another player's stored ghost races in (the world and national record
// ghosts), kept beside the ghost in the ghost store as "{scene}-{shadow}-look", so the
// shadow can be painted as its owner's car is even when the track loads offline. The
// ghost replies carry it; a look that never came (an older server) is simply absent.
#include <optional>
#include <string>

#include "api/customization_records.h"
#include "model/shadow_type.h"

namespace Redirar {

void SaveGhostLook(const std::string& scene, ShadowType type, const SkinsRequestData& skins);
// Nothing when none is stored or it does not read.
std::optional<SkinsRequestData> LoadGhostLook(const std::string& scene, ShadowType type);

}  // namespace Redirar
