/*
 * Turns a source's report of what is held into the per-frame state that game code asks for. The
 * engine's beginFrame event runs Update, which keeps the last report as previous_, polls a new
 * one, adds what the key bindings hold and then rebuilds the touches. The edge queries compare
 * those two reports, so their answers stay the same until the next Update. ScriptedInput is a
 * source that copies out a state set by code and then drops its taps.
 */
#include "engine/input.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace engine {

namespace {
Input* current = nullptr;

template <class Set, class Item>
bool Went(const Set& now, const Set& before, const Item& item) {
  // Swapping the two sets turns a press into a release: the Up queries pass the previous report as
  // now.
  return now.contains(item) && !before.contains(item);
}

bool AnyHeld(const std::set<Key>& held, const std::vector<Key>& keys) {
  return std::any_of(keys.begin(), keys.end(), [&](Key k) { return held.contains(k); });
}
}  // namespace

KeyBindings KeyBindings::Desktop() {
  KeyBindings b;
  // Keys can serve two axes: Up alone gives Throttle 1 and Vertical 1. An axis with no negative
  // keys only gets 0 or 1 from them.
  b.axes = {{"Throttle", {}, {Key::UpArrow, Key::W}},
            {"Brake", {}, {Key::DownArrow, Key::S}},
            {"Horizontal", {Key::LeftArrow, Key::A}, {Key::RightArrow, Key::D}},
            {"Vertical", {Key::DownArrow, Key::S}, {Key::UpArrow, Key::W}},
            {"Handbrake", {}, {Key::Space}}};
  b.buttons = {{"ShiftUp", {Key::E}},           {"ShiftDown", {Key::Q}}, {"StartEngine", {Key::Return}},
               {"Kers", {Key::LeftControl}},    {"Restart", {Key::R}},   {"Camera", {Key::C}}};
  return b;
}

// Shares the set with PressKey, so a tap on a key already held also releases it after the next
// report.
void ScriptedInput::TapKey(Key key) {
  PressKey(key);
  tappedKeys_.insert(key);
}

void ScriptedInput::TapButton(const std::string& name) {
  PressButton(name);
  tappedButtons_.insert(name);
}

void ScriptedInput::TouchAt(int fingerId, Vector2 position) {
  for (auto& finger : state_.touches) {
    if (finger.fingerId == fingerId) {
      finger.position = position;
      return;
    }
  }
  state_.touches.push_back({fingerId, position});
}

void ScriptedInput::Lift(int fingerId) {
  std::erase_if(state_.touches, [fingerId](const InputState::Finger& f) { return f.fingerId == fingerId; });
}

void ScriptedInput::ReleaseAll() {
  state_.touches.clear();
  state_.buttons.clear();
  state_.keys.clear();
  state_.axes.clear();
}

void ScriptedInput::Poll(InputState& state) {
  // Runs before the copy, so what the hook sets is part of this same report.
  if (beforePoll) beforePoll(*this);
  state = state_;
  state_.text.clear();
  // A tap was held for exactly this report.
  for (Key key : tappedKeys_) state_.keys.erase(key);
  for (const auto& name : tappedButtons_) state_.buttons.erase(name);
  tappedKeys_.clear();
  tappedButtons_.clear();
}

Input::Input(Engine& engine, std::unique_ptr<InputSource> source)
    : engine_(engine), source_(std::move(source)), before_(current) {
  frameToken_ = engine_.beginFrame.Subscribe([this] { Update(); });
  current = this;
}

Input::~Input() {
  engine_.beginFrame.Unsubscribe(frameToken_);
  // An older Input that goes first must not take the place of a newer one.
  if (current == this) current = before_;
}

Input* Input::Current() { return current; }

void Input::SetSource(std::unique_ptr<InputSource> source) { source_ = std::move(source); }

void Input::Update() {
  previous_ = std::move(current_);
  // The moved-from report has unspecified contents, so the source gets a fresh one to fill.
  current_ = InputState{};
  source_->Poll(current_);
  ApplyKeyBindings();
  if (current_.touchScreen && !current_.touches.empty()) touchArrived_ = true;

  const std::vector<Touch> before = std::move(touches_);
  touches_.clear();
  for (const auto& finger : current_.touches) {
    auto was = std::find_if(before.begin(), before.end(), [&](const Touch& t) { return t.fingerId == finger.fingerId; });
    Touch touch{finger.fingerId, finger.position, {}, TouchPhase::Began};
    // A finger back right after its Ended entry begins anew, with no delta from where it was
    // lifted.
    if (was != before.end() && was->phase != TouchPhase::Ended) {
      touch.deltaPosition = finger.position - was->position;
      touch.phase = touch.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    touches_.push_back(touch);
  }
  // A finger lifted since the last report shows once more, as ended, where it was.
  for (const auto& was : before) {
    // Already shown as ended in the last update, so it is dropped now.
    if (was.phase == TouchPhase::Ended) continue;
    const bool held = std::any_of(current_.touches.begin(), current_.touches.end(),
                                  [&](const InputState::Finger& f) { return f.fingerId == was.fingerId; });
    if (!held) touches_.push_back({was.fingerId, was.position, {}, TouchPhase::Ended});
  }
}

void Input::ApplyKeyBindings() {
  for (const KeyAxis& axis : bindings_.axes) {
    const float keys =
        (AnyHeld(current_.keys, axis.positive) ? 1.0f : 0.0f) - (AnyHeld(current_.keys, axis.negative) ? 1.0f : 0.0f);
    // Opposite keys cancel to 0 and leave the source's value alone.
    if (keys == 0) continue;
    // A stick pushed further than the keys (both -1..1) keeps its value.
    float& value = current_.axes[axis.name];
    if (std::abs(keys) > std::abs(value)) value = keys;
  }
  for (const KeyButton& button : bindings_.buttons)
    if (AnyHeld(current_.keys, button.keys)) current_.buttons.insert(button.name);
}

float Input::GetAxis(const std::string& name) const {
  auto it = current_.axes.find(name);
  return it == current_.axes.end() ? 0.0f : it->second;
}

bool Input::GetButtonDown(const std::string& name) const { return Went(current_.buttons, previous_.buttons, name); }
bool Input::GetButtonUp(const std::string& name) const { return Went(previous_.buttons, current_.buttons, name); }
bool Input::GetKeyDown(Key key) const { return Went(current_.keys, previous_.keys, key); }
bool Input::GetKeyUp(Key key) const { return Went(previous_.keys, current_.keys, key); }

// Reads the report, not touches_, so a finger listed only as Ended does not count; neither does an
// axis.
bool Input::AnyKey() const {
  return !current_.keys.empty() || !current_.buttons.empty() || !current_.touches.empty();
}

}  // namespace engine
