/*
 * Turns a polled pointer into enter, exit, down, up and scroll calls. SetPointer and Wheel only
 * store input; Route, run by the engine's frame start, compares it with the remembered hover,
 * press and button state and delivers the differences.
 */
#include "app/pointer_router.h"

#include <algorithm>
#include <utility>

#include "engine/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"

namespace app {

PointerRouter::PointerRouter(engine::Engine& engine) : engine_(engine) {
  token_ = engine_.beginFrame.Subscribe([this] { Route(); });
}

// The subscription captures this router, so it must end here, and the engine must outlive the
// router.
PointerRouter::~PointerRouter() { engine_.beginFrame.Unsubscribe(token_); }

void PointerRouter::SetPointer(std::optional<engine::Vector2> position, bool held) {
  position_ = position;
  // Leaving the window counts as letting go, so a held control gets its up, as outside, on the
  // next Route.
  held_ = held && position.has_value();
}

void PointerRouter::ForgetDestroyed() {
  if (!hovered_ && !pressed_) return;
  // Compares addresses only and never follows the remembered pointer, which may already be freed.
  auto alive = [&](engine::Selectable* s) {
    for (engine::Scene* scene : {&engine_.ActiveScene(), &engine_.ProcessScene()}) {
      auto all = scene->FindComponents<engine::Selectable>(true);
      if (std::find(all.begin(), all.end(), s) != all.end()) return true;
    }
    return false;
  };
  if (hovered_ && !alive(hovered_)) hovered_ = nullptr;
  if (pressed_ && !alive(pressed_)) pressed_ = nullptr;
}

void PointerRouter::Route() {
  ForgetDestroyed();
  const engine::UiHit hit = position_ ? engine::UiRaycast(engine_, *position_) : engine::UiHit{};
  // The control the pointer is over, whether or not it would respond now.
  engine::Selectable* under = hit.graphic ? hit.graphic->gameObject().GetComponentInParent<engine::Selectable>() : nullptr;

  if (hit.selectable != hovered_) {
    if (hovered_) hovered_->PointerExit();
    hovered_ = hit.selectable;
    if (hovered_) hovered_->PointerEnter();
  }
  // Only the frame the button goes down can press, and only if the control accepts it; a drag onto
  // a control does nothing.
  if (held_ && !wasHeld_ && hit.selectable && hit.selectable->PointerDown()) pressed_ = hit.selectable;
  if (!held_ && wasHeld_ && pressed_) {
    // Cleared before the call, so handlers run by PointerUp already see nothing pressed.
    engine::Selectable* released = std::exchange(pressed_, nullptr);
    // Compared with the control under the pointer even if it no longer responds, so one disabled
    // while held still counts as released inside.
    released->PointerUp(under == released);
  }
  wasHeld_ = held_;
  if (wheel_ != 0 && position_) {
    // The innermost view under the pointer that shows now takes the turn.
    engine::ScrollView* target = nullptr;
    for (engine::Scene* scene : {&engine_.ProcessScene(), &engine_.ActiveScene()})
      for (engine::ScrollView* view : scene->FindComponents<engine::ScrollView>())
        if (view->viewport && view->viewport->gameObject().ActiveInHierarchy()) {
          const engine::Rect r = view->viewport->ScreenRect();
          const engine::Vector2 p = *position_;
          if (p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height) target = view;
        }
    if (target) target->Scroll({0, -wheel_ * notchUnits});
  }
  // Cleared even when nothing scrolled, so turns made off a view are not saved up for later.
  wheel_ = 0;
}

}  // namespace app
