#pragma once
// The end of a race in the window. When the results come up the race camera hands over
// to the end-of-race camera, which circles the display car slowly, a little above it,
// keeping the lens clear like the race camera does. The display car stands where the
// race began (the grid, facing the way the race goes), wearing the player's look; the
// player's car, wherever it came to a stop, is hidden meanwhile.
#include "app/lens_guard.h"
#include "render/display_car.h"
#include "engine/component.h"
#include "engine/math.h"

namespace Race {
class CarCameras;
}

namespace app {

class EndRaceCamera : public engine::Component {
 public:
  engine::GameObject* displayCar = nullptr;
  float radius = 6.5f;
  float height = 1.6f;
  float degreesPerSecond = 14;
  float angle = 35;  // degrees round the car from straight ahead of it, where it begins

 protected:
  void OnLateFrame() override;

 private:
  LensGuard guard_;
};

// Switches the scene between its race camera (end false) and the end of the race (end
// true): on the way in the display car is put on `carPosition` and `car` is hidden; on
// the way back the car shows again and the race camera takes over.
class EndOfRaceView {
 public:
  EndOfRaceView(engine::GameObject& car, Race::CarCameras& raceCamera, engine::Vector3 carPosition,
                engine::Quaternion carRotation);
  void SetCamera(bool end);

 private:
  engine::GameObject& car_;
  Race::CarCameras& raceCamera_;
  engine::Vector3 carPosition_;
  engine::Quaternion carRotation_;
  engine::GameObject* displayCar_ = nullptr;
};

}  // namespace app
