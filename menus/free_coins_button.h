#pragma once
// Builds the free-coins button into `container`: "Free coins +100" while a claim is
// possible (it plays a rewarded advert and claims when it was watched to the end), else
// the time until the next claim. The header carries one; any screen may add its own.
#include "engine/math.h"
#include "engine/scene.h"

class PlayerBehaviour;

namespace Kestrix::FreeCoins {
class FreeCoinsButtonBehaviour;
}

namespace Redirar {

Kestrix::FreeCoins::FreeCoinsButtonBehaviour& BuildFreeCoinsButton(engine::Scene& scene, engine::GameObject& container,
                                                                  PlayerBehaviour& player,
                                                                  engine::Vector2 size = {200, 40});

}  // namespace Redirar
