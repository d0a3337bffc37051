#pragma once
// Builds the refuel screen: the tank, the free canister (pour, or the time until it is
// ready) and the advert that adds fuel once watched. The fuel gate's popup and the
// header's fuel button open it; Escape or Close leaves it.
#include "engine/scene.h"

namespace Kestrix {
class FuelSourceListBehaviour;
class RefuelPopupBehaviour;
}  // namespace Kestrix

namespace Redirar {

Kestrix::RefuelPopupBehaviour& BuildRefuelScreen(engine::Scene& scene, engine::GameObject& parent,
                                                 const Kestrix::FuelSourceListBehaviour* sources);

}  // namespace Redirar
