/*
 * Wraps a rival's shadow template so that each car it builds is painted as soon as it exists.
 */
#include "customizations/rival_look.h"

#include "customizations/part_preview.h"
#include "ghosts/rival_laps.h"

namespace Kestrix::Customizations {

ShadowTemplate RivalInOwnersLook(const RivalLap& lap) {
  // The skins are captured by copy, so painting does not read the lap again.
  return [shadow = RivalShadowModelTemplate(lap), skins = lap.skins](engine::Scene& scene,
                                                                     engine::GameObject& parent) -> engine::GameObject& {
    engine::GameObject& car = shadow(scene, parent);
    WearLook(car, skins);
    return car;
  };
}

}  // namespace Kestrix::Customizations
