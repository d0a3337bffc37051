/*
 * Funnels range changes, drags and direct sets through Constrain, then moves the fill and handle;
 * listeners hear last, and only through SetValue.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

float Slider::Constrain(float value) const {
  // NaN or infinity leaves the current value standing.
  if (!std::isfinite(value)) return value_;
  float v = Clamp(value, std::min(min_, max_), std::max(min_, max_));
  return wholeNumbers_ ? std::round(v) : v;
}

void Slider::SetRange(float minValue, float maxValue) {
  min_ = minValue;
  max_ = maxValue;
  SetValue(value_);
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  SetValue(value_);
}

void Slider::SetValue(float value) {
  const float v = Constrain(value);
  if (v == value_) return;
  value_ = v;
  ShowFill();
  onValueChanged.Invoke(v);
}

void Slider::SetValueWithoutNotify(float value) {
  value_ = Constrain(value);
  ShowFill();
}

// Equal ends would divide by zero. A reversed range works too: 8 in 10 to 0 gives 0.2.
float Slider::NormalizedValue() const { return max_ == min_ ? 0.0f : Clamp01((value_ - min_) / (max_ - min_)); }

void Slider::SetNormalizedValue(float normalized) { SetValue(min_ + (max_ - min_) * Clamp01(normalized)); }

bool Slider::DragTo(Vector2 screenPoint) {
  if (!IsInteractable()) return false;
  const auto* rect = gameObject().GetComponent<RectTransform>();
  if (!rect) return false;
  const Rect r = rect->ScreenRect();
  if (r.width <= 0) return false;
  // A bar at x 100, 200 wide, touched at 150 gives 0.25, or 2.5 on a 0 to 10 range.
  SetNormalizedValue((screenPoint.x - r.x) / r.width);
  return true;
}

void Slider::ShowFill() {
  if (fill) fill->SetFillAmount(NormalizedValue());
  // Both anchors move together, so the handle keeps its width.
  if (handle) handle->anchorMin.x = handle->anchorMax.x = NormalizedValue();
}

}  // namespace engine
