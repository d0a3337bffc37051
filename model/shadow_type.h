#pragma once
// The kinds of shadow car a race can show. The texts name ghosts in the object store
// and the shipped trophy ghosts under "Shadows/", so they never change.
// The trophy order here runs fastest first, the reverse of TrophyType.
#include <cstdint>
#include <string>

enum class ShadowType : std::int32_t {
  Platinum = 0,
  Gold = 1,
  Silver = 2,
  Bronze = 3,
  PlayerBest = 4,
  NationalBest = 5,
  WorldBest = 6,
};

namespace ShadowTypeTranslation {

inline std::string Translate(ShadowType type) {
  switch (type) {
    case ShadowType::Platinum: return "platinum";
    case ShadowType::Gold: return "gold";
    case ShadowType::Silver: return "silver";
    case ShadowType::Bronze: return "bronze";
    case ShadowType::PlayerBest: return "playerBest";
    case ShadowType::NationalBest: return "nationalBest";
    case ShadowType::WorldBest: return "worldBest";
  }
  return "unknownShadow";
}

}  // namespace ShadowTypeTranslation
