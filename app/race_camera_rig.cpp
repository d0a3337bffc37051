#include "app/race_camera_rig.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/end_race_camera.h"
#include "app/interpolated_pose.h"
#include "app/lens_guard.h"
#include "car/camera_flash_manager.h"
#include "car/car_camera_controller.h"
#include "car/car_cameras.h"
#include "car/minimap_camera.h"
#include "car/steering_wheel.h"
#include "endrace/end_race_manager.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "progress/game_settings.h"
#include "race/race_interface_behaviour.h"
#include "race/race_scene.h"
#include "scenes/track.h"
#include "scenes/track_markers.h"

namespace app {

using engine::Quaternion;
using engine::Vector3;

namespace {

// Spectators with cameras stand in groups behind the barriers, on alternate sides; a
// few of their flashes go off at a time.
void AddSpectatorFlashes(engine::Scene& scene) {
  const auto* layout = scene.FindComponent<Redirar::TrackLayout>();
  if (!layout || !layout->track) return;
  const Redirar::Track& track = *layout->track;
  const auto& points = track.line.Points();
  engine::GameObject& crowd = scene.CreateObject("CameraFlashes");
  float next = 60;
  int group = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& q = points[i];
    if (q.distance < next) continue;
    next = q.distance + 110;
    const int side = group++ % 2;
    const float runOff = i < track.samples.size() ? track.samples[i].runOff[side] : 10;
    for (int k = 0; k < 6; ++k) {
      const float out = q.halfWidth + runOff + 5 + static_cast<float>((k * 5) % 7);
      const Vector3 at = q.position + q.right * (side == 0 ? -out : out) + q.forward * (static_cast<float>(k) * 4 - 10);
      engine::GameObject& flash = scene.CreateObject("CameraFlash", &crowd);
      flash.SetTag(Race::kCameraFlashTag);
      const float ground = std::max(q.position.y, track.landHeight);
      flash.transform().SetPosition({at.x, ground + 1.8f + static_cast<float>((k * 3) % 4) * 0.6f, at.z});
    }
  }
  crowd.AddComponent<Race::CameraFlashManager>().showFlashes = 8;
}

// The inset takes the place of the HUD's flat outline of the whole track, which the HUD
// shows when it comes to life.
class InsetReplacesOutline : public engine::Component {
 public:
  explicit InsetReplacesOutline(Race::RaceInterfaceBehaviour* hud) : hud_(hud) {}

 protected:
  void OnStart() override {
    if (engine::GameObject* outline = hud_ ? hud_->MiniMapObject() : nullptr) outline->SetActive(false);
  }

 private:
  Race::RaceInterfaceBehaviour* hud_;
};

}  // namespace

void AddRaceCameraRig(engine::Scene& scene, RaceScene& race) {
  engine::GameObject* car = race.car;
  GameSettings& settings = GameSettings::GetInstance();
  auto* dynamics = car->GetComponent<Kestrix::Car::CarDynamics>();

  auto& camera = scene.CreateObject("Main Camera").AddComponent<Race::CarCameras>();
  camera.options = [&settings]() -> const GameOptions& { return settings.Options(); };
  camera.optionsApply = &settings.Options().OnOptionsApply();
  // The view points ride on the car as it is drawn between physics steps.
  camera.targetPose = [](const engine::GameObject& target) {
    const engine::GameObject* carObject = target.Parent() ? target.Parent() : &target;
    const Quaternion rotation = DrawnRotation(*carObject);
    if (carObject == &target) return Race::CameraPose{DrawnPosition(target), rotation};
    return Race::CameraPose{DrawnPosition(*carObject) + rotation * target.transform().LocalPosition(),
                            rotation * target.transform().LocalRotation()};
  };
  auto guard = std::make_shared<LensGuard>();
  camera.keepClear = [guard, &scene, car](Vector3 pivot, Vector3 lens, float dt) {
    return guard->Keep(scene, pivot, lens, dt, car);
  };
  car->AddComponent<Race::CarCameraController>(car, &camera, &settings);

  if (dynamics) {
    engine::GameObject& wheelObject = scene.CreateObject("SteeringWheel", car);
    wheelObject.transform().SetLocalPosition({0, 0.6f, -0.08f});
    wheelObject.transform().SetLocalEulerAngles({-22, 0, 0});
    auto& wheel = wheelObject.AddComponent<Race::SteeringWheel>(dynamics);
    wheel.maxSteeringAngle = 110;  // an open-wheel car's lock, not a road car's turns
    wheel.invertRotation = true;   // turning right turns the wheel's top to the right
    auto& lights = wheelObject.AddComponent<Race::SteeringWheelBehaviour>(dynamics);
    const auto* drivetrain = car->GetComponent<Kestrix::Car::Drivetrain>();
    const float shift = drivetrain ? drivetrain->shiftUpRpm : 13200.0f;
    lights.mediumRpm = shift * 0.6f;
    lights.highRpm = shift * 0.85f;
    lights.maxRpm = shift - 300;
    scene.CreateObject("Driver", car).AddComponent<Race::DriverAnimController>(&wheel);
  }

  engine::GameObject& minimap = scene.CreateObject("MinimapCamera");
  minimap.transform().SetPosition(car->transform().Position() + Vector3{0, 300, 0});
  minimap.AddComponent<Race::MinimapCamera>(car);
  minimap.AddComponent<Race::MiniMapBehaviour>(Race::MinimapRect{-200, 100, 180, 180});
  minimap.AddComponent<InsetReplacesOutline>(race.raceInterface);

  AddSpectatorFlashes(scene);

  if (race.manager)
    if (auto* manager = race.manager->GetComponent<EndRaceManager>()) {
      auto view = std::make_shared<EndOfRaceView>(*car, camera, car->transform().Position(), car->transform().Rotation());
      manager->data.setCamera = [view](bool end) { view->SetCamera(end); };
    }
}

}  // namespace app
