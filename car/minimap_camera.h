#pragma once
// The minimap: a camera high over the car, keeping its own height, pitch and roll, that
// follows the car's place on the ground and turns with its heading, so the map ahead of
// the car is always up; and the panel it is shown in, nudged to fit the screen's width.
// The map reaches as far ahead as the car covers in a few seconds at its speed, so at
// racing speed the next bend is on it in time to brake.
#include "engine/component.h"
#include "engine/math.h"

namespace Race {

class MinimapCamera : public engine::Component {
 public:
  explicit MinimapCamera(engine::GameObject* target) : target(target) {}
  engine::GameObject* target;
  // Its own pitch and roll, kept as numbers: straight down the Euler angles of a
  // rotation cannot tell roll from yaw.
  float pitch = 90, roll = 0;

  static constexpr float kNearAhead = 200;   // m, at a crawl
  static constexpr float kSecondsAhead = 6;  // of road at the car's speed
  // The ground ahead of the car the map should show at `speed` m/s.
  static float AheadFor(float speed);
  // What it shows now, m ahead of the car: eased towards AheadFor the car's speed over
  // the ground, so a lift or a brake does not make the map pump.
  float ahead = kNearAhead;

 protected:
  void OnLateFrame() override;

 private:
  engine::Vector3 last_;
  bool seen_ = false;
};

// The minimap's rectangle on the screen, in pixels from the top left.
struct MinimapRect {
  float x = 0, y = 0, width = 0, height = 0;
};

class MiniMapBehaviour : public engine::Component {
 public:
  explicit MiniMapBehaviour(MinimapRect rect) : rect(rect) {}
  MinimapRect rect;

  // The authored rectangle adjusted for a screen `width` pixels wide: over 1024, 24 to
  // the left and 21 wider, 30 higher; 801 to 1024, 18 to the left; under 800, 8 to the
  // left; exactly 800 as authored.
  static MinimapRect Fit(MinimapRect authored, float width);
  void Layout(float screenWidth) { rect = Fit(rect, screenWidth); }
};

}  // namespace Race
