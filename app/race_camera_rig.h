#pragma once
// What a race in the window adds to the car and the scene to be watched: the race camera
// with its views (the camera option, the camera key), the lens kept clear of scenery and
// cars, the steering wheel and driver in the cockpit, the minimap camera and its panel,
// the spectators' flashes in the grandstands and beside the road, going off round the car,
// and the end-of-race camera on the display car.
namespace engine {
class Scene;
}
struct RaceScene;

namespace app {

void AddRaceCameraRig(engine::Scene& scene, RaceScene& race);

}  // namespace app
