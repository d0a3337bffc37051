/*
 * Each late frame puts the camera above its target and eases `ahead` from the ground speed
 * measured between two such frames.
 */
#include "car/minimap_camera.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"

namespace Race {

namespace {
constexpr float kEaseSeconds = 1.5f;
constexpr float kFastest = 120;  // m/s; a restart's jump across the track is no speed
}  // namespace

float MinimapCamera::AheadFor(float speed) {
  // The floor holds up to about 33 m/s (200 / 6); 50 m/s gives 300 m and the cap gives 720.
  return std::max(kNearAhead, std::clamp(speed, 0.0f, kFastest) * kSecondsAhead);
}

void MinimapCamera::OnLateFrame() {
  if (!target) return;
  engine::Transform& self = transform();
  const engine::Vector3 at = target->transform().Position();
  self.SetPosition({at.x, self.Position().y, at.z});
  self.SetEulerAngles({pitch, target->transform().EulerAngles().y, roll});
  const float dt = engine().time().deltaTime;
  if (seen_ && dt > 0) {
    // Height is left out, so a climb or a drop does not count as speed.
    const float speed = engine::Vector3::Distance({at.x, 0, at.z}, {last_.x, 0, last_.z}) / dt;
    ahead += (AheadFor(speed) - ahead) * std::min(1.0f, dt / kEaseSeconds);
  }
  last_ = at;
  seen_ = true;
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
