#pragma once
// The root of a UI tree: it covers the screen and scales its elements. With the scaler
// enabled, the canvas is laid out for the reference resolution and scaled to the screen,
// matching its width (match 0), its height (match 1) or a blend; disabled, one canvas
// unit is one pixel.
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

struct CanvasScaler {
  bool enabled = false;
  Vector2 referenceResolution{800, 600};
  float match = 0;
};

class Canvas : public Component {
 public:
  CanvasScaler scaler;
  // Higher draws on top and takes pointer events first.
  int sortingOrder = 0;
  // Whether keyboard and gamepad focus may move onto its controls; off for a race's HUD,
  // whose arrow keys steer the car.
  bool navigation = true;

  Vector2 ScreenSize() const { return screenSize_; }
  // The renderer sets the window's size; headless runs keep the default.
  void SetScreenSize(Vector2 pixels) { screenSize_ = pixels; }

  float ScaleFactor() const;
  // In canvas units.
  Vector2 Size() const;

 private:
  Vector2 screenSize_{1280, 720};
};

}  // namespace engine
