#pragma once
// Which view the race camera takes. The car carries a list of views, each a camera mode
// with a view point on the car and the mode's distances; the gameplay options' `camera`
// index selects one (an index past the end wraps round), through GameplayOptions'
// CameraApply event while this component is enabled, and on start. In the race the
// camera key (C) or the gamepad's Y steps to the next view; that choice is the player's
// new camera option, stored at once, so the next race and the options screen show it.
#include <string>
#include <vector>

#include "car/car_cameras.h"
#include "engine/base_behaviour.h"
#include "engine/event.h"

class GameSettings;

namespace Race {

struct CameraView {
  std::string name;
  Cameras mode = Cameras::SmoothLookAt;
  engine::Vector3 point;  // the view point, in the car's axes
  float distance = 10, height = 2.5f, pitchAngle = -2.5f;
  bool driverView = false;
  bool dampFixedCamera = false;
  float fieldOfView = 60;
};

// The car's views, by camera option index: behind the pilot, the cockpit, under the nose,
// behind the car, far behind it, the orbit and the map.
std::vector<CameraView> DefaultCameraViews();

class CarCameraController : public engine::BaseBehaviour {
 public:
  CarCameraController(engine::GameObject* car, CarCameras* camera, GameSettings* settings,
                      std::vector<CameraView> views = DefaultCameraViews())
      : car(car), camera(camera), settings(settings), views(std::move(views)) {}

  // Selects the view of option index `index`, wrapped into the list.
  void SelectCamera(int index);
  // The next view, made the player's camera option and stored.
  void NextCamera();
  int Current() const { return current_; }
  const CameraView& View() const { return views.at(static_cast<std::size_t>(current_)); }
  // The view point objects under the car, one a view.
  engine::GameObject* ViewPoint(int index) const { return points_.at(static_cast<std::size_t>(index)); }

  engine::GameObject* car;
  CarCameras* camera;
  GameSettings* settings;  // nullptr: the switch is not stored
  std::vector<CameraView> views;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"car", car != nullptr}, {"camera", camera != nullptr}};
  }

 private:
  std::vector<engine::GameObject*> points_;
  engine::EventToken applyToken_ = 0;
  int current_ = 0;
};

}  // namespace Race
