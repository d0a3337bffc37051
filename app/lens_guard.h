#pragma once
// Keeps the race camera's lens out of things. Under a gantry, the start lamps, a stand's
// roof or a tree's crown it drops to stay `clearance` below them; when a barrier, the
// ground, a post, a tree, a stand, a promotion board, a floodlight mast or another car
// (the display car at the end) stands between the point the camera must see and the
// lens, the lens moves in front of it, at once, and eases back out once the way is clear,
// so a post flicking past does not make the view pump. The shadow cars are not in the
// way: they are see-through, and the ones close to the lens are hidden
// (ShadowsVisibilityBehaviour). The trackside scenery is the renderer's own description
// of it (Redirar::TracksideScenery), read once per track, so what the camera avoids is what is drawn.
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/physics/collider.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
namespace Redirar {
struct Track;
}

namespace app {

// The box a car takes up as drawn, wheels and wings included.
engine::OrientedBox CarBox(const engine::GameObject& car);
// Every car of the scene (the driven ones and the display car) but `except`'s.
std::vector<engine::OrientedBox> OtherCarBoxes(const engine::Scene& scene, const engine::GameObject* except);

class LensGuard {
 public:
  float clearance = 1.5f;  // m kept between the lens and anything overhead
  // m kept in front of anything between the pivot and the lens: the orbit view swept
  // through a gantry stops with its banner a metre off, not filling the top of the picture.
  float margin = 1.0f;

  // Where the lens goes instead of `wanted`, seeing `pivot`; `followed` is the car seen,
  // which is never in its own way.
  engine::Vector3 Keep(const engine::Scene& scene, engine::Vector3 pivot, engine::Vector3 wanted, float dt,
                       const engine::GameObject* followed);

 private:
  // The trackside boxes drawn at the present details option that come within `reach`
  // of `pivot`, added to `boxes`.
  void AddTrackside(const engine::Scene& scene, engine::Vector3 pivot, float reach,
                    std::vector<engine::OrientedBox>& boxes);

  float pull_ = 1;  // how far out along the way to the wanted place the lens stands
  // The trackside scenery of the track last seen, by the x of each box's centre, so the
  // few near the lens are found without walking them all every frame.
  struct Trackside {
    engine::OrientedBox box;
    float radius;  // of the sphere round the box
    bool detail;
  };
  std::shared_ptr<const Redirar::Track> track_;
  std::vector<Trackside> trackside_;
  float widest_ = 0;  // the largest radius among them
};

}  // namespace app
