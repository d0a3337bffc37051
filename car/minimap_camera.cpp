#include "car/minimap_camera.h"

#include "engine/game_object.h"

namespace Race {

void MinimapCamera::OnLateFrame() {
  if (!target) return;
  engine::Transform& self = transform();
  const engine::Vector3 at = target->transform().Position();
  self.SetPosition({at.x, self.Position().y, at.z});
  self.SetEulerAngles({pitch, target->transform().EulerAngles().y, roll});
}

MinimapRect MiniMapBehaviour::Fit(MinimapRect r, float width) {
  if (width > 1024) {
    r.x -= 24;
    r.width += 21;
    r.height += 30;
  } else if (width >= 801) {
    r.x -= 18;
  } else if (width < 800) {
    r.x -= 8;
  }
  return r;
}

}  // namespace Race
