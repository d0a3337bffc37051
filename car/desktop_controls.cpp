/*
 * Turns keys and a stick into what a phone would report: a tilted gravity vector and held
 * on-screen buttons. Settings come from JSON, and a fault found while parsing makes Load return
 * the built-in set, never a half-read one. Each poll lets the wrapped source fill the state, then
 * moves a tilt remembered between polls. Button bindings work separately, comparing the current
 * input with their own held flag as a frame begins.
 */
#include "car/desktop_controls.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/ui/selectable.h"

namespace Race {

namespace {

using engine::Key;

// Letters are absent because ParseKey computes them. The size must equal the number of rows: a
// larger one would leave null names for ParseKey to compare with.
constexpr std::array<std::pair<const char*, Key>, 21> kNamedKeys{{
    {"Escape", Key::Escape},         {"Return", Key::Return},         {"Space", Key::Space},
    {"Backspace", Key::Backspace},   {"Tab", Key::Tab},               {"LeftShift", Key::LeftShift},
    {"LeftControl", Key::LeftControl}, {"UpArrow", Key::UpArrow},     {"DownArrow", Key::DownArrow},
    {"LeftArrow", Key::LeftArrow},   {"RightArrow", Key::RightArrow}, {"Alpha0", Key::Alpha0},
    {"Alpha1", Key::Alpha1},         {"Alpha2", Key::Alpha2},         {"Alpha3", Key::Alpha3},
    {"Alpha4", Key::Alpha4},         {"Alpha5", Key::Alpha5},         {"Alpha6", Key::Alpha6},
    {"Alpha7", Key::Alpha7},         {"Alpha8", Key::Alpha8},         {"Alpha9", Key::Alpha9},
}};

std::vector<Key> KeyList(const nlohmann::json& names, const std::string& entry) {
  if (!names.is_array()) throw std::invalid_argument("controls: \"" + entry + "\" must be a list of key names");
  std::vector<Key> keys;
  for (const auto& name : names) {
    std::optional<Key> key = name.is_string() ? ParseKey(name.get<std::string>()) : std::nullopt;
    if (!key) throw std::invalid_argument("controls: \"" + entry + "\" names an unknown key " + name.dump());
    keys.push_back(*key);
  }
  return keys;
}

float Number(const nlohmann::json& tilt, const char* name, float fallback, float lowest) {
  if (!tilt.contains(name)) return fallback;
  const auto& value = tilt.at(name);
  if (!value.is_number() || value.get<float>() < lowest)
    throw std::invalid_argument(std::string("controls: tilt \"") + name + "\" must be a number of at least " +
                                std::to_string(lowest));
  return value.get<float>();
}

bool AnyHeld(const std::set<Key>& held, const std::vector<Key>& keys) {
  return std::any_of(keys.begin(), keys.end(), [&](Key k) { return held.contains(k); });
}

// Lands on the target once it is within one step, so the tilt cannot swing around level: 0.02 with
// a step of 0.03 gives 0, not -0.01.
float MoveTowards(float value, float target, float step) {
  if (std::abs(target - value) <= step) return target;
  return value + (target > value ? step : -step);
}

}  // namespace

std::optional<Key> ParseKey(const std::string& name) {
  // Relies on Key::A to Key::Z being consecutive: "C" becomes Key::A + 2. Lower case matches
  // neither here nor in the table.
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
    return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'A'));
  for (const auto& [text, key] : kNamedKeys)
    if (name == text) return key;
  return std::nullopt;
}

DesktopControlsSettings DesktopControlsSettings::Parse(const std::string& text) {
  // With exceptions off, broken text yields a discarded value, which is not an object, so the next
  // check refuses it along with lists and plain values.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) throw std::invalid_argument("controls: not a JSON object");
  DesktopControlsSettings settings;
  if (json.contains("tilt")) {
    const auto& tilt = json.at("tilt");
    if (!tilt.is_object()) throw std::invalid_argument("controls: \"tilt\" must be an object");
    // Too small a limit is refused but too large a one is cut: 1.4 becomes 1, since the sideways
    // share cannot exceed the one g that Poll splits.
    settings.maxTilt = std::min(Number(tilt, "maxTilt", settings.maxTilt, 0.05f), 1.0f);
    settings.tiltRate = Number(tilt, "tiltRate", settings.tiltRate, 0.01f);
    settings.returnRate = Number(tilt, "returnRate", settings.returnRate, 0.01f);
    settings.stickDeadZone = Number(tilt, "stickDeadZone", settings.stickDeadZone, 0.0f);
    if (tilt.contains("stickAxis")) {
      if (!tilt.at("stickAxis").is_string()) throw std::invalid_argument("controls: tilt \"stickAxis\" must be a text");
      settings.stickAxis = tilt.at("stickAxis").get<std::string>();
    }
    // A list given here replaces the default arrow key instead of adding to it; an empty list
    // leaves that side without a key.
    if (tilt.contains("left")) settings.tiltLeft = KeyList(tilt.at("left"), "tilt.left");
    if (tilt.contains("right")) settings.tiltRight = KeyList(tilt.at("right"), "tilt.right");
  }
  if (json.contains("buttons")) {
    const auto& buttons = json.at("buttons");
    if (!buttons.is_object()) throw std::invalid_argument("controls: \"buttons\" must be an object");
    for (const auto& [name, keys] : buttons.items()) settings.buttons[name] = KeyList(keys, "buttons." + name);
  }
  return settings;
}

DesktopControlsSettings DesktopControlsSettings::Load(const std::string& resource) {
  const std::optional<std::string> text = engine::LoadResourceText(resource);
  if (!text) return {};
  try {
    return Parse(*text);
  } catch (const std::exception& e) {
    spdlog::error("{} is not used: {}", resource, e.what());
    return {};
  }
}

DesktopTilt::DesktopTilt(std::unique_ptr<engine::InputSource> inner, const engine::Time& clock,
                         DesktopControlsSettings settings)
    : inner_(std::move(inner)), clock_(clock), settings_(std::move(settings)) {}

void DesktopTilt::Poll(engine::InputState& state) {
  inner_->Poll(state);
  const float dt = clock_.unscaledDeltaTime;
  const float maxTilt = settings_.maxTilt;
  auto stick = state.axes.find(settings_.stickAxis);
  if (stick != state.axes.end() && std::abs(stick->second) > settings_.stickDeadZone) {
    // Stored in the same field the keys move, so letting go of a full stick eases down from there:
    // at 1.5 g/s, a 20 ms frame takes 1 to 0.97.
    tilt_ = std::clamp(stick->second, -1.0f, 1.0f) * maxTilt;
  } else {
    // Both sides held cancel to 0, which levels out at the return rate.
    const int direction = (AnyHeld(state.keys, settings_.tiltRight) ? 1 : 0) -
                          (AnyHeld(state.keys, settings_.tiltLeft) ? 1 : 0);
    if (direction != 0)
      tilt_ = MoveTowards(tilt_, static_cast<float>(direction) * maxTilt, settings_.tiltRate * dt);
    else
      tilt_ = MoveTowards(tilt_, 0.0f, settings_.returnRate * dt);
  }
  // Gravity split between the sideways axis and the screen's, as a tilted phone feels it.
  state.acceleration = {tilt_, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - tilt_ * tilt_))};
}

void ButtonKeyBinding::OnEnable() {
  subscriptions_.Add(engine().beginFrame, [this] { Read(); });
}

void ButtonKeyBinding::OnDisable() {
  subscriptions_.Clear();
  // Read no longer runs once the subscription is gone, so a button still held by a key has to be
  // let go here.
  if (holding_) {
    holding_ = false;
    if (auto* selectable = gameObject().GetComponent<engine::Selectable>()) selectable->PointerUp(false);
  }
}

void ButtonKeyBinding::Read() {
  const engine::Input* input = engine::Input::Current();
  auto* selectable = gameObject().GetComponent<engine::Selectable>();
  if (!input || !selectable) return;
  const bool held = std::any_of(keys.begin(), keys.end(), [&](Key k) { return input->GetKey(k); });
  if (held && !holding_) {
    // When PointerDown returns false no hold is recorded, and it is tried again each frame while
    // the key stays down.
    holding_ = selectable->PointerDown();
    // With frameCount 41 this stores 42: at release, a PressedInFrame of 42 or more means the
    // press was already made, 41 or less lets PointerUp complete it.
    heldSince_ = engine().time().frameCount + 1;
  } else if (!held && holding_) {
    // Cleared before PointerUp, so if a press handler disables this component, OnDisable finds
    // nothing left to release.
    holding_ = false;
    // The focus navigator presses a focused button on Return itself: a press it made
    // while the key was down is the one press, or a tutorial page would be skipped.
    selectable->PointerUp(selectable->PressedInFrame() < heldSince_);
  }
}

}  // namespace Race
