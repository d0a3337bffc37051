#pragma once
// The root of a UI tree: it covers the screen and scales its elements. With the scaler
// enabled, the canvas is laid out for the reference resolution and scaled to the screen,
// matching its width (match 0), its height (match 1), a blend, or whichever keeps all of
// the reference resolution in view (expand); disabled, one canvas unit is one pixel.
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Engine;

struct CanvasScaler {
  bool enabled = false;
  Vector2 referenceResolution{800, 600};
  float match = 0;
  // Scales by the smaller of the width's and the height's ratio instead of `match`, so
  // the canvas is never smaller than the reference resolution either way: a screen laid
  // out for 1280 x 720 fits a 4:3 window and a 21:9 one alike, with room to spare along
  // one axis.
  bool expand = false;

  // Every screen of the game: laid out for `reference` and kept whole in any window.
  static CanvasScaler Fitting(Vector2 reference) { return {true, reference, 0, true}; }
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

// Every canvas of the engine's process and active scenes told the window's size in
// pixels; a window does it every frame, so a resize reaches screens made since.
void SizeCanvases(Engine& engine, Vector2 pixels);

}  // namespace engine
