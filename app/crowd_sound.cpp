/*
 * Sets up the crowd's sources and mixes them around the car. AddCrowdSound creates them by name;
 * OnStart finds them by those names, places them and starts them silent; OnFrame then moves them
 * and sets volume and pan. One index ties a name in kSources to its entries in positions_ and
 * sources_, so the three must keep the same order.
 */
#include "app/crowd_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace app {

void FansSoundController::OnStart() {
  // The circuit's extent, from its checkpoints and the grid.
  engine::Vector3 lo = car->transform().Position(), hi = lo;
  // With no checkpoints the bounds stay a single point, the car's start.
  for (engine::GameObject* checkpoint : scene().FindAllWithTag("Checkpoint")) {
    const engine::Vector3 p = checkpoint->transform().Position();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const float y = lo.y + 2;
  // The zeros are placeholders that OnFrame overwrites with the car's coordinate.
  positions_ = {engine::Vector3{hi.x + margin, y, 0}, engine::Vector3{lo.x - margin, y, 0},
                engine::Vector3{0, y, hi.z + margin}, engine::Vector3{0, y, lo.z - margin}};
  for (std::size_t i = 0; i < kSources.size(); ++i) {
    engine::GameObject* o = scene().Find(kSources[i]);
    if (!o) continue;
    o->transform().SetPosition(positions_[i]);
    sources_[i] = o->GetComponent<engine::AudioSource>();
    if (sources_[i]) {
      sources_[i]->volume = 0;
      sources_[i]->Play();
    }
  }
}

void FansSoundController::OnFrame() {
  const engine::Transform& t = car->transform();
  const engine::Vector3 at = t.Position();
  const bool paused = engine().time().timeScale <= 0;
  for (std::size_t i = 0; i < kSources.size(); ++i) {
    engine::Vector3& p = positions_[i];
    if (i < 2) p.z = at.z;  // the long sides follow the car along z
    else p.x = at.x;        // the short ones along x
    engine::GameObject* o = sources_[i] ? &sources_[i]->gameObject() : nullptr;
    if (!o) continue;
    o->transform().SetPosition(p);
    const engine::Vector3 to = p - at;
    const float distance = std::sqrt(to.x * to.x + to.z * to.z);
    // With the defaults, a stand 40 away plays at 0.7 / (1 + 40 / 40) = 0.35. The floor of 1 keeps
    // a zero halfDistance from dividing by zero.
    sources_[i]->volume = paused ? 0 : level / (1 + distance / std::max(halfDistance, 1.0f));
    // The dot product includes height but distance does not, so a tilted car could pass 1 without
    // the clamp.
    sources_[i]->pan = distance > 0.01f ? std::clamp(to.Dot(t.Right()) / distance, -1.0f, 1.0f) * 0.8f : 0;
  }
}

FansSoundController& AddCrowdSound(engine::Scene& scene, engine::GameObject& car) {
  engine::GameObject& fans = scene.CreateObject("FansSound");
  for (const char* name : FansSoundController::kSources) {
    auto& source = scene.CreateObject(name, &fans).AddComponent<engine::AudioSource>();
    source.clip = "Crowd/stands";
    source.loop = true;
  }
  return fans.AddComponent<FansSoundController>(&car);
}

}  // namespace app
