#pragma once
// Small pieces the menus' screens share: a numeric field with previous and next buttons,
// a button that opens a web page, and an object that hides itself when a race finishes.
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace Redirar {

// A number in a text field, stepped by `increment` and typed by hand. Stepping snaps to
// the step's multiples first (0.47 with a step of 0.1 goes to 0.5 and 0.4); typed text is
// read leniently (".5" is 0.5) and clamped to the range.
class IncrementalInputSelectBehaviour : public engine::BaseBehaviour {
 public:
  IncrementalInputSelectBehaviour(engine::InputField* field, engine::Button* prev, engine::Button* next,
                                  float minimalValue, float maximalValue, float increment,
                                  std::string format = "{0:0.00}")
      : field(field), prev(prev), next(next), minimalValue(minimalValue), maximalValue(maximalValue),
        increment(increment), format(std::move(format)) {}

  float value() const { return number; }
  void value(float v);
  void NextValue();
  void PrevValue();
  // Bound to the field's end of edit.
  void ParseValue(const std::string& text);

  engine::InputField* field;
  engine::Button* prev;
  engine::Button* next;
  float minimalValue;
  float maximalValue;
  float increment;
  std::string format;
  float number = 0;
  engine::EventList<float> OnValueChange;

 protected:
  void OnCreate() override;

 private:
  float Remainder() const;
  void Show();
};

// Opens its address in the player's browser when its button is pressed.
class URLOpener : public engine::BaseBehaviour {
 public:
  // False when the desktop could not open it (logged).
  static bool OpenURL(const std::string& url);
};

// Hides its object when the race finishes (a "tap to pause" hint, the race controls).
class ActivityManager : public engine::BaseBehaviour {
 public:
  void Activate();
  void Deactivate();

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  engine::Subscriptions subscriptions_;
};

}  // namespace Redirar
