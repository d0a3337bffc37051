#pragma once
// The base of every control the player presses: buttons, toggles, sliders, input
// fields. A control responds only while it is interactable, active and enabled, and
// every canvas group above it lets it: interactable, and passing pointer events on.
// Its state (normal, highlighted, pressed, disabled) tints its target graphic.
#include <cstdint>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace engine {

class Graphic;

struct ColorBlock {
  Color normal = Color::White();
  Color highlighted{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Component {
 public:
  // The graphic the state colours tint; by default a graphic on the same object.
  Graphic* targetGraphic = nullptr;

  EventList<> onPointerDown;
  EventList<> onPointerUp;

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  const ColorBlock& Colors() const { return colors_; }
  void SetColors(const ColorBlock& colors);

  // Whether it would respond to the player now (see the file note).
  bool IsInteractable() const;
  SelectionState State() const;

  // Pointer events, as the renderer routes them. PointerDown returns false, doing
  // nothing, when the control cannot be pressed. PointerUp with `inside` completes a
  // press begun on this control (a click).
  void PointerEnter();
  void PointerExit();
  bool PointerDown();
  void PointerUp(bool inside);

  // A whole tap: down and up inside. False, with nothing happening, when refused.
  bool Press();
  // The frame count + 1 of the last Press made during a frame, 0 for none.
  std::uint64_t PressedInFrame() const { return pressedInFrame_; }

  // Whether the keyboard and gamepad focus is on it (the focus navigator sets it); a
  // focused control shows its highlighted colour and the painter rings it.
  bool Focused() const { return focused_; }
  void SetFocused(bool focused);

  // Raised for every control of the process: a completed press, and focus arriving on
  // one. The menus' sounds listen here, so a control made at any time clicks.
  static Event<Selectable&>& AnyClicked();
  static Event<Selectable&>& AnyFocused();

 protected:
  void OnCreate() override;
  void OnEnable() override { ApplyColors(); }
  void OnDisable() override;
  // State can change under it (a canvas group above flips); keep the tint honest.
  void OnLateFrame() override { ApplyColors(); }
  // A completed press.
  virtual void OnClick() {}
  void ApplyColors();

 private:
  bool interactable_ = true;
  ColorBlock colors_;
  bool hovered_ = false;
  bool pressed_ = false;
  bool focused_ = false;
  std::uint64_t pressedInFrame_ = 0;  // frame count + 1 of the last Press, 0 for none
};

}  // namespace engine
