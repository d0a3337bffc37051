#pragma once
// Turns what the player does into the orbit camera's moves on the customization
// screen: a finger or the mouse dragged over the car (not over the menu) orbits, two
// fingers pinch, the wheel zooms; W A S D or a gamepad's right stick orbit, Q and E (or
// the shoulder buttons) zoom out and in. Keys and sticks move at a steady rate per
// second so they feel the same at any frame rate; the arrows stay with the menu.
#include <set>

#include "customizations/camera_move.h"
#include "engine/base_behaviour.h"

namespace Kestrix::Customizations {

class OrbitControls : public engine::BaseBehaviour {
 public:
  explicit OrbitControls(CameraMove* camera) : camera(camera) {}
  CameraMove* camera;
  TouchScreen touch;
  PointerScreen pointer;
  float keyOrbitSpeed = 0.55f;  // orbit amount per second with a key held (xSpeed turns it into degrees)
  float keyZoomSpeed = 1.2f;    // zoom amount per second

 protected:
  void OnCreate() override;
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override { return {{"camera", camera != nullptr}}; }

 private:
  std::set<int> onMenu_;  // fingers that went down on the menu: they press buttons, not the car
};

}  // namespace Kestrix::Customizations
