/*
 * Steps, parses and displays a number in a text field, and holds two small helpers that open a web
 * page and hide an object. The buttons and the setter change `number` and finish in Show(), which
 * formats it into the field and raises OnValueChange; accepted typed text raises the event itself.
 * The hiding helper subscribes when enabled and drops its subscription when disabled.
 */
#include "menus/small_controls.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "race/checkpoint_controller.h"

namespace Redirar {

void IncrementalInputSelectBehaviour::OnCreate() {
  if (prev) prev->onClick.Subscribe([this] { PrevValue(); });
  if (next) next->onClick.Subscribe([this] { NextValue(); });
  if (field) field->onEndEdit.Subscribe([this](const std::string& text) { ParseValue(text); });
}

// Counts in whole hundredths, so float error cannot pass for a remainder. The second modulo keeps
// the result positive below zero: -0.03 with a step of 0.1 gives (-3 + 10) % 10 = 7, so 0.07. A
// step that rounds to no hundredths returns early, before the modulo would divide by zero.
float IncrementalInputSelectBehaviour::Remainder() const {
  const long step = std::lround(increment * 100);
  if (step <= 0) return 0;
  const long hundredths = std::lround(number * 100);
  return static_cast<float>(((hundredths % step) + step) % step) / 100;
}

void IncrementalInputSelectBehaviour::value(float v) {
  number = v;
  Show();
}

void IncrementalInputSelectBehaviour::NextValue() {
  if (increment <= 0) return;
  const float remainder = Remainder();
  number = std::min(number - remainder + increment, maximalValue);
  Show();
}

void IncrementalInputSelectBehaviour::PrevValue() {
  if (increment <= 0) return;
  const float remainder = Remainder();
  // On a multiple there is nothing to snap off, so a whole step goes: 0.4 becomes 0.3, while 0.47
  // loses just its 0.07.
  number = std::max(number - (remainder != 0 ? remainder : increment), minimalValue);
  Show();
}

void IncrementalInputSelectBehaviour::ParseValue(const std::string& text) {
  if (text.empty()) {
    number = 0;
    return;
  }
  const std::string readable = text.front() == '.' ? "0" + text : text;
  char* end = nullptr;
  const float parsed = std::strtof(readable.c_str(), &end);
  // strtof leaves `end` at the start when it reads no number, but it accepts "nan" and "inf",
  // which isfinite turns away.
  if (end == readable.c_str() || !std::isfinite(parsed)) {
    Show();  // not a number: the field shows the value it had
    return;
  }
  number = std::clamp(parsed, minimalValue, maximalValue);
  if (field) field->SetText(text);
  OnValueChange.Invoke(number);
}

void IncrementalInputSelectBehaviour::Show() {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.2f", number);
  std::string shown = format;
  if (const auto at = shown.find("{0:0.00}"); at != std::string::npos) shown.replace(at, 8, digits);
  if (field) field->SetText(shown);
  OnValueChange.Invoke(number);
}

bool URLOpener::OpenURL(const std::string& url) {
  if (engine::OpenUrl(url)) return true;
  spdlog::warn("Could not open {}", url);
  return false;
}

void ActivityManager::Activate() { gameObject().SetActive(true); }
void ActivityManager::Deactivate() { gameObject().SetActive(false); }

void ActivityManager::OnEnable() {
  subscriptions_.Add(FinishLineController::onFinished, [this](const LapResult&) { Deactivate(); });
}

}  // namespace Redirar
