#include "ghosts/ghost_look.h"

#include <nlohmann/json.hpp>

#include "api/json_record.h"
#include "progress/game_settings.h"

namespace Redirar {
namespace {

// The store keeps JSON objects of types with an object id; the skins go as the same
// JSON text the server sends.
struct StoredLook {
  std::string objectId;
  std::string skins;
  const std::string& GetObjectId() const { return objectId; }
};

void to_json(nlohmann::json& j, const StoredLook& look) { j = {{"objectId", look.objectId}, {"skins", look.skins}}; }
void from_json(const nlohmann::json& j, StoredLook& look) {
  look.objectId = j.at("objectId").get<std::string>();
  look.skins = j.at("skins").get<std::string>();
}

std::string ObjectId(const std::string& scene, ShadowType type) {
  return scene + "-" + ShadowTypeTranslation::Translate(type) + "-look";
}

}  // namespace

void SaveGhostLook(const std::string& scene, ShadowType type, const SkinsRequestData& skins) {
  GameSettings::GetInstance().saveAsJson(StoredLook{ObjectId(scene, type), Json::ToText(skins)});
}

std::optional<SkinsRequestData> LoadGhostLook(const std::string& scene, ShadowType type) {
  const auto stored = GameSettings::GetInstance().loadFromJson<StoredLook>(ObjectId(scene, type));
  if (!stored) return std::nullopt;
  return Json::Read<SkinsRequestData>(stored->skins);
}

}  // namespace Redirar
