#include "app/race_camera_rig.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/end_race_camera.h"
#include "render/interpolated_pose.h"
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
#include "scenes/race_interface_behaviour.h"
#include "scenes/race_scene.h"
#include "track/track.h"
#include "track/trackside_scenery.h"
#include "scenes/track_markers.h"

namespace app {

using engine::Quaternion;
using engine::Vector3;

namespace {

// Where a spectator's camera flash goes off, and how far along the line that is.
struct FlashSpot {
  float distance;
  Vector3 at;
};

// The spectators with cameras: the crowd along every tier of each grandstand the renderer
// draws, and groups standing behind the barriers between the stands, on alternate sides.
std::vector<FlashSpot> SpectatorSpots(const Redirar::Track& track) {
  std::vector<FlashSpot> spots;
  const auto& points = track.line.Points();
  float next = 60;
  int group = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& q = points[i];
    if (q.distance < next) continue;
    next = q.distance + 110;
    const int side = group++ % 2;
    const float runOff = i < track.samples.size() ? track.samples[i].runOff[side] : 10;
    const float ground = std::max(q.position.y, track.landHeight);
    for (int k = 0; k < 6; ++k) {
      const float out = q.halfWidth + runOff + 5 + static_cast<float>((k * 5) % 7);
      const float along = static_cast<float>(k) * 4 - 10;
      const Vector3 at = q.position + q.right * (side == 0 ? -out : out) + q.forward * along;
      spots.push_back({q.distance + along, {at.x, ground + 1.8f + static_cast<float>((k * 3) % 4) * 0.6f, at.z}});
    }
  }
  // A seated spectator holds the camera at eye height over the seat, every few metres
  // along each tier; nobody sits where the stand's other tiers or its roof stand.
  std::vector<Redirar::TracksideBox> stands;
  for (const Redirar::TracksideBox& part : Redirar::TracksideScenery(track))
    if (part.kind == Redirar::TracksideBox::Kind::Stand || part.kind == Redirar::TracksideBox::Kind::Roof)
      stands.push_back(part);
  auto hidden = [&](Vector3 at) {
    for (const Redirar::TracksideBox& part : stands) {
      const Vector3 local = part.box.rotation.Inverse() * (at - part.box.center);
      const Vector3& h = part.box.halfExtents;
      if (std::abs(local.x) <= h.x && std::abs(local.y) <= h.y && std::abs(local.z) <= h.z) return true;
    }
    return false;
  };
  for (const Redirar::TracksideBox& tier : stands) {
    if (tier.kind != Redirar::TracksideBox::Kind::Stand) continue;
    const Vector3& h = tier.box.halfExtents;
    const bool wide = h.x >= h.z;  // the tier's long side, whichever way the stand faces
    const float length = wide ? h.x : h.z;
    for (float x = -length + 1.25f; x <= length - 1.25f; x += 2.5f) {
      const Vector3 seat = wide ? Vector3{x, h.y + 0.8f, 0} : Vector3{0, h.y + 0.8f, x};
      const Vector3 at = tier.box.center + tier.box.rotation * seat;
      if (!hidden(at)) spots.push_back({track.line.Project(at).distance, at});
    }
  }
  std::sort(spots.begin(), spots.end(), [](const FlashSpot& a, const FlashSpot& b) { return a.distance < b.distance; });
  return spots;
}

// Only the spectators round the car take pictures of it: the manager picks its flashes
// from the run of them between `behind` metres back and `ahead` metres on along the line
// (the flash objects are made in that order), so the eight going off at a time light the
// stands the player is passing instead of the far side of the circuit, out of sight.
class FlashesRoundTheCar : public engine::Component {
 public:
  FlashesRoundTheCar(Race::CameraFlashManager& manager, const engine::GameObject& car,
                     std::shared_ptr<const Redirar::Track> track, std::vector<float> distances)
      : manager_(manager), car_(car), track_(std::move(track)), distances_(std::move(distances)) {}

  float behind = 40;  // m: a stand beside the car is still in the chase camera's picture
  float ahead = 220;  // m: further off a flash is a speck

 protected:
  // Every frame, before the flashing routine picks its next few.
  void OnFrame() override {
    if (manager_.flashes.size() != distances_.size()) return;
    const float at = track_->line.Project(car_.transform().Position(), hint_).distance;
    hint_ = at;
    manager_.startIndex = static_cast<int>(
        std::lower_bound(distances_.begin(), distances_.end(), at - behind) - distances_.begin());
    manager_.lastIndex = static_cast<int>(
        std::upper_bound(distances_.begin(), distances_.end(), at + ahead) - distances_.begin());
  }

 private:
  Race::CameraFlashManager& manager_;
  const engine::GameObject& car_;
  std::shared_ptr<const Redirar::Track> track_;
  std::vector<float> distances_;  // of each flash object, in the manager's order
  float hint_ = -1;
};

void AddSpectatorFlashes(engine::Scene& scene, const engine::GameObject& car) {
  const auto* layout = scene.FindComponent<Redirar::TrackLayout>();
  if (!layout || !layout->track) return;
  engine::GameObject& crowd = scene.CreateObject("CameraFlashes");
  std::vector<float> distances;
  for (const FlashSpot& spot : SpectatorSpots(*layout->track)) {
    engine::GameObject& flash = scene.CreateObject("CameraFlash", &crowd);
    flash.SetTag(Race::kCameraFlashTag);
    flash.transform().SetPosition(spot.at);
    distances.push_back(spot.distance);
  }
  auto& manager = crowd.AddComponent<Race::CameraFlashManager>();
  manager.showFlashes = 8;
  crowd.AddComponent<FlashesRoundTheCar>(manager, car, layout->track, std::move(distances));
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
    const Quaternion rotation = render::DrawnRotation(*carObject);
    if (carObject == &target) return Race::CameraPose{render::DrawnPosition(target), rotation};
    return Race::CameraPose{render::DrawnPosition(*carObject) + rotation * target.transform().LocalPosition(),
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

  AddSpectatorFlashes(scene, *car);

  if (race.manager)
    if (auto* manager = race.manager->GetComponent<EndRaceManager>()) {
      auto view = std::make_shared<EndOfRaceView>(*car, camera, car->transform().Position(), car->transform().Rotation());
      manager->data.setCamera = [view](bool end) { view->SetCamera(end); };
    }
}

}  // namespace app
