#include "ghosts/shadows_visibility.h"

#include "engine/game_object.h"
#include "ghosts/shadow_cars_manager.h"

void ShadowsVisibilityBehaviour::OnFrame() {
  if (!shadowsManager) return;
  const engine::Vector3 here = transform().Position();
  for (ShadowCar* car : shadowsManager->ShadowCars())
    car->Toggle(engine::Vector3::Distance(here, car->transform().Position()) > hidingDistance);
}
