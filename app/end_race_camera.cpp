/*
 * Swaps the race camera for a slow circle round a display car, and back. EndOfRaceView::SetCamera
 * keeps both cameras as components of one lens object and enables exactly one of them, so they do
 * not both place the lens. While enabled, EndRaceCamera moves the lens after each frame's updates.
 */
#include "app/end_race_camera.h"

#include <cmath>

#include "car/car_cameras.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace app {

using engine::Vector3;

void EndRaceCamera::OnLateFrame() {
  if (!displayCar) return;
  const float dt = engine().time().deltaTime;
  angle = std::fmod(angle + degreesPerSecond * dt, 360.0f);
  const engine::Transform& car = displayCar->transform();
  const Vector3 round = car.Rotation() * (engine::Quaternion::Euler(0, angle, 0) * Vector3::Forward());
  const Vector3 centre = car.Position() + Vector3{0, 0.35f, 0};
  // Dropping the height and normalising again keeps the lens a full radius away on the level, even
  // when the car stands on a slope.
  const Vector3 wanted = car.Position() + Vector3{round.x, 0, round.z}.Normalized() * radius + Vector3{0, height, 0};
  engine::Transform& self = transform();
  self.SetPosition(guard_.Keep(scene(), centre + Vector3{0, 0.5f, 0}, wanted, dt, displayCar));
  self.LookAt(centre);
}

EndOfRaceView::EndOfRaceView(engine::GameObject& car, Race::CarCameras& raceCamera, Vector3 carPosition,
                             engine::Quaternion carRotation)
    : car_(car), raceCamera_(raceCamera), carPosition_(carPosition), carRotation_(carRotation) {}

void EndOfRaceView::SetCamera(bool end) {
  engine::GameObject& lens = raceCamera_.gameObject();
  auto* circling = lens.GetComponent<EndRaceCamera>();
  if (!circling) {
    circling = &lens.AddComponent<EndRaceCamera>();
    circling->SetEnabled(false);
  }
  // Made on the first switch to the end and reused afterwards; switching to the race before that
  // makes none.
  if (end && !displayCar_) {
    displayCar_ = &lens.scene().CreateObject("EndCar");
    displayCar_->AddComponent<render::DisplayCar>(&car_);
  }
  if (displayCar_) {
    displayCar_->transform().SetPosition(carPosition_);
    displayCar_->transform().SetRotation(carRotation_);
    displayCar_->SetActive(end);
  }
  car_.SetActive(!end);
  circling->displayCar = displayCar_;
  circling->SetEnabled(end);
  raceCamera_.SetEnabled(!end);
  if (!end) raceCamera_.Restart();
}

}  // namespace app
