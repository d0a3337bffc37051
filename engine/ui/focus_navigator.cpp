/*
 * Turns the frame's key and button presses into focus moves, presses and slider steps. Navigate
 * runs on the engine's beginFrame event: it first drops a destroyed focus, then rebuilds the
 * candidates from the two scenes and the raycast, and acts on one kind of key at most. Nearest
 * picks the arrow keys' target from that same list. Focus tells the old control before the new
 * one, while a control that no longer exists is forgotten without a call.
 */
#include "engine/ui/focus_navigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"

namespace engine {

namespace {

FocusNavigator* current = nullptr;

// The result points at the caller's `out`, so it lasts only as long as that does. It is nullptr
// for a control with no RectTransform or no area.
const Rect* RectOf(const Selectable& s, Rect& out) {
  const auto* rect = s.gameObject().GetComponent<RectTransform>();
  if (!rect) return nullptr;
  out = rect->ScreenRect();
  return out.width > 0 && out.height > 0 ? &out : nullptr;
}

// Asks each canvas up the chain, not just the nearest, so a canvas that forbids navigation also
// rules out the canvases nested in it.
bool NavigableCanvas(const Selectable& s) {
  for (const GameObject* o = &s.gameObject(); o; o = o->Parent())
    if (const auto* canvas = o->GetComponent<Canvas>(); canvas && !canvas->navigation) return false;
  return true;
}

}  // namespace

FocusNavigator::FocusNavigator(Engine& engine) : engine_(engine), before_(current) {
  current = this;
  token_ = engine_.beginFrame.Subscribe([this] { Navigate(); });
}

FocusNavigator::~FocusNavigator() {
  engine_.beginFrame.Unsubscribe(token_);
  if (focused_) focused_->SetFocused(false);
  if (current == this) current = before_;
}

FocusNavigator* FocusNavigator::Current() { return current; }

void FocusNavigator::Focus(Selectable* control) {
  // Without this, focusing the same control again would send it a false and then a true.
  if (control == focused_) return;
  if (focused_) focused_->SetFocused(false);
  focused_ = control;
  if (focused_) focused_->SetFocused(true);
}

std::vector<Selectable*> FocusNavigator::Candidates() const {
  struct At {
    Selectable* control;
    Rect rect;
  };
  std::vector<At> found;
  for (Scene* scene : {&engine_.ProcessScene(), &engine_.ActiveScene()})
    for (Selectable* s : scene->FindComponents<Selectable>()) {
      Rect r;
      if (!s->IsInteractable() || !RectOf(*s, r) || !NavigableCanvas(*s)) continue;
      if (UiRaycast(engine_, r.Center()).selectable != s) continue;  // covered, or off its own centre
      found.push_back({s, r});
    }
  // Rows first (y up, so the larger top comes first), then left to right; controls whose
  // tops are within a few pixels count as one row.
  std::stable_sort(found.begin(), found.end(), [](const At& a, const At& b) {
    const float ta = a.rect.y + a.rect.height, tb = b.rect.y + b.rect.height;
    if (std::abs(ta - tb) > 4) return ta > tb;
    return a.rect.x < b.rect.x;
  });
  std::vector<Selectable*> out;
  for (const At& a : found) out.push_back(a.control);
  return out;
}

// Needs a focused control, since focused_ is dereferenced at once; Navigate calls this only after
// finding it among the candidates. Returns nullptr when nothing lies that way, and the focus then
// stays put.
Selectable* FocusNavigator::Nearest(Direction direction, const std::vector<Selectable*>& candidates) const {
  Rect from;
  if (!RectOf(*focused_, from)) return nullptr;
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Selectable* s : candidates) {
    Rect to;
    if (s == focused_ || !RectOf(*s, to)) continue;
    // The gap along the direction (0 when the rects overlap on that axis) and how far
    // the centres are apart across it; a control straight ahead beats a nearer one off
    // to the side.
    float gap = 0, across = 0;
    switch (direction) {
      case Direction::Up: gap = to.y - (from.y + from.height); across = to.Center().x - from.Center().x; break;
      case Direction::Down: gap = from.y - (to.y + to.height); across = to.Center().x - from.Center().x; break;
      case Direction::Right: gap = to.x - (from.x + from.width); across = to.Center().y - from.Center().y; break;
      case Direction::Left: gap = from.x - (to.x + to.width); across = to.Center().y - from.Center().y; break;
    }
    const bool vertical = direction == Direction::Up || direction == Direction::Down;
    const float centreAhead = vertical ? (direction == Direction::Up ? to.Center().y - from.Center().y
                                                                     : from.Center().y - to.Center().y)
                                       : (direction == Direction::Right ? to.Center().x - from.Center().x
                                                                        : from.Center().x - to.Center().x);
    // The centre must be more than a pixel ahead, which rules out the other controls of the same
    // row for Up and Down, and of the same column for Left and Right.
    if (centreAhead <= 1) continue;
    // Sideways distance counts double: a control 100 pixels ahead and in line scores 100, one 20
    // ahead but 50 to the side scores 120 and loses.
    const float score = std::max(gap, 0.0f) + 2 * std::abs(across);
    // Strictly less, so on a tie the control that comes first in reading order wins.
    if (score < bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

// Compares addresses only and never dereferences focused_, because the control may already be
// freed. This has to run before anything else in Navigate uses the focus.
void FocusNavigator::ForgetDestroyed() {
  if (!focused_) return;
  for (Scene* scene : {&engine_.ActiveScene(), &engine_.ProcessScene()}) {
    auto all = scene->FindComponents<Selectable>(true);
    if (std::find(all.begin(), all.end(), focused_) != all.end()) return;
  }
  focused_ = nullptr;  // gone with its scene or popup: nothing to tell it
}

void FocusNavigator::Navigate() {
  ForgetDestroyed();
  const Input* input = Input::Current();
  if (!input) return;
  auto down = [&](Key key, const char* button) { return input->GetKeyDown(key) || input->GetButtonDown(button); };
  const bool up = down(Key::UpArrow, "UiUp"), dn = down(Key::DownArrow, "UiDown");
  const bool left = down(Key::LeftArrow, "UiLeft"), right = down(Key::RightArrow, "UiRight");
  const bool tab = input->GetKeyDown(Key::Tab);
  const bool submit = down(Key::Return, "UiSubmit");
  const bool key = up || dn || left || right || tab || submit;
  // Once the player navigates, the candidates are checked even on frames without a key; that is
  // how a focus that went away gets replaced.
  if (!key && !navigating_) return;

  const std::vector<Selectable*> candidates = Candidates();
  const bool focusUsable = focused_ && std::find(candidates.begin(), candidates.end(), focused_) != candidates.end();
  if (!focusUsable) {
    // A first key shows where the focus is rather than acting on a guess.
    Focus(candidates.empty() ? nullptr : candidates.front());
    // Set even when there are no candidates, so the first control to appear later takes the focus
    // without another key.
    if (key) navigating_ = true;
    return;
  }
  if (!key) return;
  // Press can run click handlers that change the screen, so neither focused_ nor the candidates
  // are used after it.
  if (submit) {
    focused_->Press();
    return;
  }
  // Only Left and Right belong to the slider; Up, Down and Tab still move the focus off it. A
  // range of 0 to 1 moves by 0.05 a press.
  if (auto* slider = dynamic_cast<Slider*>(focused_); slider && (left || right)) {
    const float step = slider->WholeNumbers() ? 1 : (slider->MaxValue() - slider->MinValue()) / 20;
    slider->SetValue(slider->Value() + (right ? step : -step));
    return;
  }
  if (tab) {
    const auto at = std::find(candidates.begin(), candidates.end(), focused_) - candidates.begin();
    const auto n = static_cast<std::ptrdiff_t>(candidates.size());
    // Adding n keeps the left side from going negative: with 5 controls, stepping back from 0
    // gives (0 + 5 - 1) % 5 = 4, the last one. n is at least 1, as the focused control was found
    // in the list.
    const std::ptrdiff_t next = input->GetKey(Key::LeftShift) ? (at + n - 1) % n : (at + 1) % n;
    Focus(candidates[static_cast<std::size_t>(next)]);
    return;
  }
  const Direction direction = up ? Direction::Up : dn ? Direction::Down : left ? Direction::Left : Direction::Right;
  if (Selectable* next = Nearest(direction, candidates)) Focus(next);
}

}  // namespace engine
