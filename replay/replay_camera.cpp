/*
 * Places the camera each late frame according to the chosen view. OnStart collects the trackside
 * posts from the track line; OnLateFrame handles the view button, then either lets Fly steer or
 * picks an eye point near the followed car and looks at it. Orbit and free share yaw_ and pitch_,
 * so turning one carries over to the other unless SetView takes the angles from the current view.
 */
#include "replay/replay_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "ghosts/shadow_car.h"
#include "replay/replay_viewer.h"
#include "track/track.h"

namespace Replay {

using engine::Quaternion;
using engine::Vector3;

const char* ViewName(ViewCamera view) {
  switch (view) {
    case ViewCamera::Chase: return "Chase";
    case ViewCamera::Orbit: return "Orbit";
    case ViewCamera::Trackside: return "Trackside";
    case ViewCamera::Overhead: return "Overhead";
    case ViewCamera::Free: return "Free";
  }
  return "";
}

void ReplayCamera::OnStart() {
  // A post every 120 m, 25 m off the road on alternate sides, at a spectator's height.
  const auto& points = viewer->Track().line.Points();
  // Posts land on existing line points: with points every 50 m they stand at 0, 150 and 300.
  float next = 0;
  int side = 0;
  for (const auto& p : points) {
    if (p.distance < next) continue;
    next = p.distance + 120;
    const float out = p.halfWidth + 25;
    posts_.push_back(p.position + p.right * (side++ % 2 == 0 ? out : -out) + Vector3{0, 4, 0});
  }
}

// The 5 is the number of ViewCamera values and must change with them.
void ReplayCamera::Next() { SetView(static_cast<ViewCamera>((static_cast<int>(view_) + 1) % 5)); }

void ReplayCamera::SetView(ViewCamera view) {
  // Choosing free while already in it keeps the current heading.
  if (view == ViewCamera::Free && view_ != ViewCamera::Free) {
    // Fly on from the view just left.
    const Vector3 f = transform().Forward();
    yaw_ = std::atan2(f.x, f.z) * 57.29578f;
    // Positive pitch looks down, hence the minus. The clamp keeps rounding just past 1 from making
    // asin return NaN.
    pitch_ = -std::asin(std::clamp(f.y, -1.0f, 1.0f)) * 57.29578f;
  }
  view_ = view;
}

void ReplayCamera::Fly(float dt) {
  const engine::Input* input = engine::Input::Current();
  if (!input) return;
  yaw_ += input->GetAxis("Mouse X") * lookSpeed * 0.1f;
  pitch_ = std::clamp(pitch_ - input->GetAxis("Mouse Y") * lookSpeed * 0.1f, -89.0f, 89.0f);
  const Quaternion look = Quaternion::Euler(pitch_, yaw_, 0);
  float up = 0;
  if (input->GetKey(engine::Key::R)) up += 1;
  if (input->GetKey(engine::Key::F)) up -= 1;
  // Forward and sideways follow the look direction, but R and F move along the world's vertical.
  const Vector3 move = look * Vector3::Forward() * input->GetAxis("Vertical") +
                       look * Vector3::Right() * input->GetAxis("Horizontal") + Vector3{0, up, 0};
  transform().SetPosition(transform().Position() + move * (freeSpeed * dt));
  transform().SetRotation(look);
}

void ReplayCamera::OnLateFrame() {
  const float dt = engine().time().unscaledDeltaTime;
  const engine::Input* input = engine::Input::Current();
  if (input && input->GetButtonDown("Camera")) Next();
  // Free flight returns before the cars are needed, so it works without any.
  if (view_ == ViewCamera::Free) return Fly(dt);
  const auto& cars = viewer->Cars();
  if (cars.empty()) return;
  // An index past the end falls back to the last car. The empty check must come first, as size() -
  // 1 would wrap around.
  const engine::Transform& car = cars[std::min(followed, cars.size() - 1)]->transform();
  const Vector3 at = car.Position() + Vector3{0, 1, 0};
  Vector3 eye;
  switch (view_) {
    case ViewCamera::Chase: eye = car.Position() - car.Forward() * 9 + Vector3{0, 3.2f, 0}; break;
    case ViewCamera::Orbit:
      if (input) {
        yaw_ += input->GetAxis("Mouse X") * lookSpeed * 0.1f;
        pitch_ = std::clamp(pitch_ - input->GetAxis("Mouse Y") * lookSpeed * 0.1f, 5.0f, 80.0f);
      }
      eye = at + Quaternion::Euler(pitch_, yaw_, 0) * Vector3{0, 0, -12};
      break;
    case ViewCamera::Trackside: {
      // Used only when there are no posts; otherwise the nearest post replaces it.
      eye = at + Vector3{0, 20, -20};
      float nearest = 1e30f;
      for (const Vector3& post : posts_)
        if (const float d = (post - at).Magnitude(); d < nearest) nearest = d, eye = post;
      break;
    }
    case ViewCamera::Overhead:
      transform().SetPosition(at + Vector3{0, 80, 0});
      // Looking straight down leaves no usable world up, so the car's heading serves as the top of
      // the picture.
      transform().SetRotation(Quaternion::LookRotation({0, -1, 0}, car.Forward()));
      return;
    case ViewCamera::Free: break;
  }
  transform().SetPosition(eye);
  transform().SetRotation(Quaternion::LookRotation((at - eye).Normalized()));
}

}  // namespace Replay
