/*
 * Derives a canvas's scale from its screen size and scaler, and hands the window's pixel size to
 * the canvases of both scenes.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace engine {

float Canvas::ScaleFactor() const {
  if (!scaler.enabled || scaler.referenceResolution.x <= 0 || scaler.referenceResolution.y <= 0 || screenSize_.x <= 0 ||
      screenSize_.y <= 0)
    return 1;
  if (scaler.expand)
    return std::min(screenSize_.x / scaler.referenceResolution.x, screenSize_.y / scaler.referenceResolution.y);
  // Blending in log space keeps a 2x wider and 2x taller screen at exactly 2x.
  const float byWidth = std::log2(screenSize_.x / scaler.referenceResolution.x);
  const float byHeight = std::log2(screenSize_.y / scaler.referenceResolution.y);
  // With an 800x600 reference, a 1600x600 screen and match 0.5, the logs are 1 and 0, blend to 0.5
  // and give a scale of about 1.41.
  return std::exp2(Lerp(byWidth, byHeight, scaler.match));
}

Vector2 Canvas::Size() const {
  const float scale = ScaleFactor();
  return {screenSize_.x / scale, screenSize_.y / scale};
}

void SizeCanvases(Engine& engine, Vector2 pixels) {
  for (Scene* scene : {&engine.ProcessScene(), &engine.ActiveScene()})
    for (Canvas* canvas : scene->FindComponents<Canvas>(true)) canvas->SetScreenSize(pixels);
}

}  // namespace engine
