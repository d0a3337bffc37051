#pragma once
// The customization screen's camera: it circles the display car, turned by drags and
// brought closer or farther by pinches and the scroll wheel. Gestures only raise
// orbit and zoom amounts; CameraMove turns them into yaw, pitch and distance and eases
// the camera toward that pose every frame.
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/math.h"

namespace Kestrix::Customizations {

class CameraMove : public engine::BaseBehaviour {
 public:
  engine::GameObject* target = nullptr;
  float distance = 1.5f;
  int cameraSpeed = 5;
  float xSpeed = 175;
  float ySpeed = 75;
  int yMinLimit = 10, yMaxLimit = 80;
  float minDistance = 0.5f, maxDistance = 1.5f;

  void OnOrbit(float x, float y);
  void OnZoom(float amount);
  float Yaw() const { return yaw; }
  float Pitch() const { return pitch; }
  // Where the camera is heading: the target's position plus the orbit's offset.
  engine::Vector3 GoalPosition() const;
  engine::Quaternion GoalRotation() const { return engine::Quaternion::Euler(pitch, yaw, 0); }

 protected:
  void OnStart() override;
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override { return {{"target", target != nullptr}}; }

 private:
  float yaw = 0, pitch = 0;
};

// One finger drags orbit; two fingers pinch to zoom (apart: closer).
struct Touch {
  engine::Vector2 position;
  engine::Vector2 delta;  // movement in this frame
};

class TouchScreen {
 public:
  float OrbitSpeed = 0.01f;
  float ZoomSpeed = 0.005f;
  engine::Event<float, float> OnOrbit;
  engine::Event<float> OnZoom;
  void OnDrag(const std::vector<Touch>& touches);
};

// The mouse: drags orbit, the wheel zooms.
class PointerScreen {
 public:
  float OrbitSpeed = 0.005f;
  float ZoomSpeed = 0.1f;
  engine::Event<float, float> OnOrbit;
  engine::Event<float> OnZoom;
  void OnScroll(float wheel) { OnZoom.Invoke(wheel * ZoomSpeed); }
  void OnDrag(engine::Vector2 delta) { OnOrbit.Invoke(delta.x * OrbitSpeed, delta.y * OrbitSpeed); }
};

}  // namespace Kestrix::Customizations
