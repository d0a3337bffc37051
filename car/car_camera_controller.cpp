#include "car/car_camera_controller.h"

#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "options/game_options.h"
#include "progress/game_settings.h"

namespace Race {

std::vector<CameraView> DefaultCameraViews() {
  std::vector<CameraView> views(7);
  // Over the airbox, behind the helmet: the pilot's head and the wheel in the picture.
  views[0] = {"Behind pilot", Cameras::FixedTo, {0, 1.12f, -1.25f}, 0, 0, 8, false, true, 62};
  // The pilot's eyes: the wheel and the hands on it below, the nose ahead.
  views[1] = {"Cockpit", Cameras::FixedTo, {0, 0.76f, -0.5f}, 0, 0, 7, true, true, 65};
  // Low at the tip of the nose, under the front wing's line: the road rushing past.
  views[2] = {"Under car", Cameras::FixedTo, {0, -0.05f, 2.5f}, 0, 0, 2, false, false, 70};
  // The chases look at a point half a metre over the car: the car sits low in the
  // picture with the road ahead above it.
  views[3] = {"Behind car", Cameras::SmoothLookAt, {}, 6.5f, 2.0f, -1.5f, false, false, 60};
  views[4] = {"Far behind", Cameras::SmoothLookAt, {}, 10, 2.5f, -1.95f, false, false, 60};
  views[5] = {"Orbit", Cameras::MouseOrbit, {}, 9, 0, 0, false, false, 60};
  views[6] = {"Top-down", Cameras::Map, {}, 0, 0, 0, false, false, 50};
  return views;
}

void CarCameraController::OnCreate() {
  if (!car) return;
  for (const CameraView& view : views) {
    engine::GameObject& point = car->scene().CreateObject("CameraViewPoint " + view.name, car);
    point.transform().SetLocalPosition(view.point);
    points_.push_back(&point);
  }
}

void CarCameraController::OnStart() {
  SelectCamera(settings ? settings->Gameplay().camera : CameraPosition::firstPerson);
}

void CarCameraController::OnEnable() {
  applyToken_ = GameplayOptions::CameraApply().Subscribe([this](std::int32_t index) { SelectCamera(index); });
}

void CarCameraController::OnDisable() {
  GameplayOptions::CameraApply().Unsubscribe(applyToken_);
  applyToken_ = 0;
}

void CarCameraController::SelectCamera(int index) {
  if (views.empty() || !camera) return;
  const int count = static_cast<int>(views.size());
  current_ = (index % count + count) % count;
  const CameraView& view = View();
  camera->mycamera = view.mode;
  camera->target = current_ < static_cast<int>(points_.size()) ? points_[static_cast<std::size_t>(current_)] : car;
  camera->distance = view.distance;
  camera->height = view.height;
  camera->pitchAngle = view.pitchAngle;
  camera->driverView = view.driverView;
  camera->dampFixedCamera = view.dampFixedCamera;
  camera->fieldOfView = view.fieldOfView;
  camera->Restart();
}

void CarCameraController::NextCamera() {
  const int next = (current_ + 1) % static_cast<int>(views.size());
  if (!settings) {
    SelectCamera(next);
    return;
  }
  GameplayOptions gameplay = settings->Gameplay().Clone();
  gameplay.UpdateCamera(next);  // applies: CameraApply selects it here
  settings->Gameplay(gameplay);
  try {
    settings->save(gameplay);
  } catch (const std::exception& e) {
    spdlog::error("Could not store the camera choice: {}", e.what());
  }
}

void CarCameraController::OnFrame() {
  const engine::Input* input = engine::Input::Current();
  if (input && (input->GetKeyDown(engine::Key::C) || input->GetButtonDown("Camera"))) NextCamera();
}

}  // namespace Race
