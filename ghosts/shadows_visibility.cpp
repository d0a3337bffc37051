/*
 * Each frame measures the shadows against this object and the optional camera; the nearer of the
 * two decides visibility and fade.
 */
#include "ghosts/shadows_visibility.h"

#include <algorithm>

#include "engine/game_object.h"
#include "ghosts/shadow_cars_manager.h"

void ShadowsVisibilityBehaviour::OnFrame() {
  if (!shadowsManager) return;
  const engine::Vector3 here = transform().Position();
  for (ShadowCar* car : shadowsManager->ShadowCars()) {
    const engine::Vector3 at = car->transform().Position();
    float distance = engine::Vector3::Distance(here, at);
    if (camera) distance = std::min(distance, engine::Vector3::Distance(camera->transform().Position(), at));
    car->Toggle(distance > hidingDistance);
    // With the defaults, 4 units away gives (4 - 3) / 5 = 0.2.
    car->fade = fadeDistance > 0 ? std::clamp((distance - hidingDistance) / fadeDistance, 0.0f, 1.0f) : 1.0f;
  }
}
