/*
 * The three controls follow one pattern: OnCreate subscribes the buttons, a click or SetValue
 * changes the held value, and the new state is drawn and raised through onValueChanged. Setting
 * the value a control already has still raises the event, so a handler must not set it back on the
 * same control.
 */
#include "menus/option_controls.h"

#include <cmath>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

namespace Redirar {

void HorizontalSelectBehaviour::OnCreate() {
  if (prev) prev->onClick.Subscribe([this] { Previous(); });
  if (next) next->onClick.Subscribe([this] { Next(); });
  // An initial index beyond the list falls back to the first pair. The label is filled directly,
  // not through Show, so creation raises no event.
  if (index >= options.size()) index = 0;
  if (label && !options.empty()) label->text = options[index].first;
}

bool HorizontalSelectBehaviour::SetValue(float value) {
  for (std::size_t i = 0; i < options.size(); ++i)
    if (options[i].second == value) {
      index = i;
      Show();
      return true;
    }
  return false;
}

void HorizontalSelectBehaviour::Previous() {
  if (index == 0) return;
  --index;
  Show();
}

void HorizontalSelectBehaviour::Next() {
  // Written as index + 1 because size() - 1 would wrap round for an empty list.
  if (index + 1 >= options.size()) return;
  ++index;
  Show();
}

void HorizontalSelectBehaviour::Show() {
  if (options.empty()) return;
  if (label) label->text = options[index].first;
  if (prev) prev->SetInteractable(index > 0);
  if (next) next->SetInteractable(index + 1 < options.size());
  onValueChanged.Invoke(options[index].second);
}

void IncrementalSelectBehaviour::OnCreate() {
  if (prev) prev->onClick.Subscribe([this] { PrevValue(); });
  if (next) next->onClick.Subscribe([this] { NextValue(); });
}

void IncrementalSelectBehaviour::SetValue(float value) {
  // Rounds to the nearest hundredth, so 0.756 becomes 76; minimal and maximal are applied when
  // stepping, not here.
  number = static_cast<std::int8_t>(std::lround(value * 100));
  Show();
}

void IncrementalSelectBehaviour::NextValue() {
  if (increment <= 0) return;
  int n = number;
  // Steps land on multiples of increment, and the double modulo keeps the remainder from going
  // negative. With increment 5, 73 has remainder 3 and goes to 75; -7 also has 3 and goes to -5.
  // Working in int lets the sum pass 127 before it is cut to maximal.
  const int remainder = ((n % increment) + increment) % increment;
  n = n - remainder + increment;
  number = static_cast<std::int8_t>(std::min(n, static_cast<int>(maximal)));
  Show();
}

void IncrementalSelectBehaviour::PrevValue() {
  if (increment <= 0) return;
  int n = number;
  const int remainder = ((n % increment) + increment) % increment;
  // Off a multiple it drops to the one below, 73 to 70 with increment 5; on one it takes a full
  // step, 75 to 70.
  n -= remainder != 0 ? remainder : increment;
  number = static_cast<std::int8_t>(std::max(n, static_cast<int>(minimal)));
  Show();
}

void IncrementalSelectBehaviour::Show() {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", Value());
  if (field) {
    std::string shown = format;
    // 8 is the placeholder's length; a format without it is shown as it stands.
    if (const auto at = shown.find("{0:0.00}"); at != std::string::npos) shown.replace(at, 8, text);
    field->text = shown;
  }
  if (prev) prev->SetInteractable(number > minimal);
  if (next) next->SetInteractable(number < maximal);
  onValueChanged.Invoke(Value());
}

void ControlsSchemeSelectBehaviour::OnCreate() {
  for (const Choice& c : choices)
    if (c.button) c.button->onClick.Subscribe([this, scheme = c.scheme] { SetValue(scheme); });
}

void ControlsSchemeSelectBehaviour::SetValue(ControlsScheme scheme) {
  value_ = scheme;
  for (const Choice& c : choices) {
    const bool on = c.scheme == scheme;
    if (c.check) c.check->text = on ? "✓" : "";
    if (c.button)
      if (auto* image = c.button->gameObject().GetComponent<engine::Image>()) {
        image->outlineWidth = 3;
        image->outlineColor = on ? engine::Color::White() : oddRowColor;
      }
  }
  onValueChanged.Invoke(scheme);
}

}  // namespace Redirar
