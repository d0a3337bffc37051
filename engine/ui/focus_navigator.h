#pragma once
// Moves a visible focus over the UI without a pointer: arrow keys (or a gamepad's d-pad,
// reported as the buttons "UiUp", "UiDown", "UiLeft", "UiRight") go to the nearest
// control in that direction, Tab and Shift+Tab step through the controls in reading
// order (top to bottom, left to right) and wrap, and Return (or "UiSubmit", a gamepad's
// A) presses the focused control. A focused slider takes Left and Right as its own,
// moving its value a twentieth of its range. Escape stays the back key: the screens
// decide what back means.
//
// Which controls can take focus is read off the screen as drawn, not from any list a
// screen keeps: every control that responds now, on a canvas that allows navigation,
// and is the top-most thing at its own centre. So a popup's dimming overlay takes the
// screen's buttons out of reach exactly as it does for the mouse, and a popup or a new
// screen gets keyboard and gamepad control without code of its own.
//
// Focus appears with the first navigation key. Once the player navigates, a focus that
// goes away (the screen changed, the control was hidden) moves to the first control of
// the new screen, so a keyboard player never has to find it again.
//
// It runs at the start of each frame, after the input is read (create it after Input),
// like the pointer router, so what a press does is seen by the rest of that frame.
#include <vector>

#include "engine/event.h"

namespace engine {

class Engine;
class Selectable;

class FocusNavigator {
 public:
  explicit FocusNavigator(Engine& engine);
  ~FocusNavigator();
  FocusNavigator(const FocusNavigator&) = delete;
  FocusNavigator& operator=(const FocusNavigator&) = delete;

  // The navigator of the newest engine that has one, or nullptr.
  static FocusNavigator* Current();

  Selectable* Focused() const { return focused_; }
  // Focuses `control` (nullptr clears); the control must be in one of the engine's scenes.
  void Focus(Selectable* control);
  // Focuses `control` if the player is navigating with keys (a popup offers its default
  // answer); a mouse player sees no focus appear.
  void Offer(Selectable* control) {
    if (navigating_) Focus(control);
  }

  // The controls that can take focus now, in reading order.
  std::vector<Selectable*> Candidates() const;

  // Reads this frame's keys and acts; the engine's frame start calls it.
  void Navigate();

 private:
  enum class Direction { Up, Down, Left, Right };
  Selectable* Nearest(Direction direction, const std::vector<Selectable*>& candidates) const;
  void ForgetDestroyed();

  Engine& engine_;
  EventToken token_ = 0;
  Selectable* focused_ = nullptr;
  bool navigating_ = false;
  FocusNavigator* before_ = nullptr;
};

}  // namespace engine
