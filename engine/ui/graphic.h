#pragma once
// Something drawn on a canvas: texts and images. Its colour is its own; a control
// that owns it (a button) adds a tint for its state on top, so code that recolours an
// image and a button that darkens it while pressed never overwrite each other.
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Graphic : public Component {
 public:
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  // Takes the colour's red, green and blue and keeps the current alpha, so a recoloured
  // element stays as faded as it was.
  void SetColorKeepAlpha(Color color) { color_ = color.WithAlpha(color_.a); }

  Color Tint() const { return tint_; }
  void SetTint(Color tint) { tint_ = tint; }
  // What the renderer draws: colour times tint, with the alpha of the canvas groups above.
  Color DisplayedColor() const;

  // Whether pointer events stop at this element.
  bool raycastTarget = true;

 private:
  Color color_ = Color::White();
  Color tint_ = Color::White();
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  // Drawn, a line too wide for the rect breaks between words (a message of any length).
  bool wrap = false;
  Text() { raycastTarget = false; }  // labels let taps through to their button
};

class Image : public Graphic {
 public:
  std::string sprite;  // a resource path; empty draws a plain rectangle
  float cornerRadius = 0;  // canvas units; rounds a plain rectangle's corners
  // A border drawn inside the rect, in canvas units; 0 draws none.
  float outlineWidth = 0;
  Color outlineColor = Color::White();

  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

  // Named float properties of the image's material (a dissolve, a glow).
  void SetMaterialFloat(const std::string& name, float value) { materialFloats_[name] = value; }
  float GetMaterialFloat(const std::string& name, float defaultValue = 0) const;
  bool HasMaterialFloat(const std::string& name) const { return materialFloats_.contains(name); }

 private:
  float fillAmount_ = 1;
  std::map<std::string, float> materialFloats_;
};

// A line through points given as fractions of its rect (0,0 bottom left, 1,1 top right):
// a track's outline on a tile.
class Polyline : public Graphic {
 public:
  Polyline() { raycastTarget = false; }
  std::vector<Vector2> points;
  bool closed = true;
  float width = 2;  // canvas units
};

}  // namespace engine
