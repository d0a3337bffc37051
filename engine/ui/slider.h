#pragma once
// A value picked along a bar, from minValue to maxValue. A fill image, when set, shows
// how far along the value is; a handle, when set, stands at that point of the bar (its
// horizontal anchors are moved there), so a full bar still reads as a slider.
#include "engine/ui/selectable.h"

namespace engine {

class Image;
class RectTransform;

class Slider : public Selectable {
 public:
  Image* fill = nullptr;
  RectTransform* handle = nullptr;
  EventList<float> onValueChanged;

  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  // Keeps the value inside the new range.
  void SetRange(float minValue, float maxValue);
  bool WholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool whole);

  float Value() const { return value_; }
  // Clamped to the range (and rounded for whole numbers); notifies only on a change.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float NormalizedValue() const;
  void SetNormalizedValue(float normalized);

  // Moves the handle to a screen point along the slider's rect (left to right), as a
  // drag does. False when the slider does not respond now.
  bool DragTo(Vector2 screenPoint);

 private:
  float Constrain(float value) const;
  void ShowFill();
  float min_ = 0, max_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
};

}  // namespace engine
