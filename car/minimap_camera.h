#pragma once
// The minimap: a camera high over the car, keeping its own height, pitch and roll, that
// follows the car's place on the ground and turns with its heading, so the map ahead of
// the car is always up; and the panel it is shown in, nudged to fit the screen's width.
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

 protected:
  void OnLateFrame() override;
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
