#pragma once
// Keeps the race camera's lens out of things. Under a gantry or the start lamps it drops
// to stay `clearance` below them; when a barrier, the ground, a post or another car (the
// display car at the end) stands between the point the camera must see and the lens, the
// lens moves in front of it, at once, and eases back out once the way is clear, so a post
// flicking past does not make the view pump. The shadow cars are not in the way: they are
// see-through, and the ones close to the lens are hidden (ShadowsVisibilityBehaviour).
#include <vector>

#include "engine/math.h"
#include "engine/physics/collider.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace app {

// The box a car takes up as drawn, wheels and wings included.
engine::OrientedBox CarBox(const engine::GameObject& car);
// Every car of the scene (the driven ones and the display car) but `except`'s.
std::vector<engine::OrientedBox> OtherCarBoxes(const engine::Scene& scene, const engine::GameObject* except);

class LensGuard {
 public:
  float clearance = 1.5f;  // m kept between the lens and anything overhead
  float margin = 0.5f;     // m kept in front of anything between the pivot and the lens

  // Where the lens goes instead of `wanted`, seeing `pivot`; `followed` is the car seen,
  // which is never in its own way.
  engine::Vector3 Keep(const engine::Scene& scene, engine::Vector3 pivot, engine::Vector3 wanted, float dt,
                       const engine::GameObject* followed);

 private:
  float pull_ = 1;  // how far out along the way to the wanted place the lens stands
};

}  // namespace app
