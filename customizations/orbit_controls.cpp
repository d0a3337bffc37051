/*
 * Reads the input once a frame and passes it to the camera as orbit and zoom amounts. Fingers and
 * the wheel go through the two gesture helpers, whose events OnCreate ties to the camera, while
 * keys, sticks and buttons call the camera directly, scaled by the frame's time.
 */
#include "customizations/orbit_controls.h"

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui/raycast.h"

namespace Kestrix::Customizations {

void OrbitControls::OnCreate() {
  touch.OnOrbit += [this](float x, float y) { camera->OnOrbit(x, y); };
  touch.OnZoom += [this](float d) { camera->OnZoom(d); };
  pointer.OnOrbit += [this](float x, float y) { camera->OnOrbit(x, y); };
  pointer.OnZoom += [this](float d) { camera->OnZoom(d); };
}

void OrbitControls::OnFrame() {
  const engine::Input* input = engine::Input::Current();
  if (!input || !camera) return;
  std::vector<Touch> fingers;
  for (const engine::Touch& t : input->Touches()) {
    // The menu is tested only when a finger goes down, so a drag begun on the car keeps orbiting
    // while it passes over a button.
    if (t.phase == engine::TouchPhase::Began && engine::UiRaycast(engine(), t.position).graphic)
      onMenu_.insert(t.fingerId);
    if (t.phase == engine::TouchPhase::Ended) {
      onMenu_.erase(t.fingerId);
      continue;
    }
    if (!onMenu_.contains(t.fingerId)) fingers.push_back({t.position, t.deltaPosition});
  }
  // Drops ids whose end was not seen, so a later finger with the same id is not ignored.
  if (input->TouchCount() == 0) onMenu_.clear();
  if (!fingers.empty()) touch.OnDrag(fingers);

  if (const float wheel = input->GetAxis("Mouse ScrollWheel"); wheel != 0) pointer.OnScroll(wheel);

  // Unscaled time keeps the keys working while game time is slowed or stopped.
  const float dt = static_cast<float>(engine().time().unscaledDeltaTime);
  auto key = [&](engine::Key k) { return input->GetKey(k) ? 1.0f : 0.0f; };
  const float x = key(engine::Key::D) - key(engine::Key::A) + input->GetAxis("OrbitX");
  const float y = key(engine::Key::S) - key(engine::Key::W) + input->GetAxis("OrbitY");
  if (x != 0 || y != 0) camera->OnOrbit(x * keyOrbitSpeed * dt, y * keyOrbitSpeed * dt);
  const float zoom = (input->GetButton("ShiftUp") ? 1.0f : 0.0f) - (input->GetButton("ShiftDown") ? 1.0f : 0.0f);
  if (zoom != 0) camera->OnZoom(zoom * keyZoomSpeed * dt);
}

}  // namespace Kestrix::Customizations
