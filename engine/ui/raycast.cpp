/*
 * Finds the graphic under a screen point and the control that would take the press. It collects
 * the root canvases of both scenes, sorts them by sorting order and walks each one's objects until
 * a canvas yields a hit.
 */
#include "engine/ui/raycast.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

// Depth first in drawing order, so the last hit is the top-most; a group that lets
// pointer events through does so for its whole subtree.
void Walk(const GameObject& object, Vector2 point, Graphic*& top) {
  // Ends the walk for the whole subtree, whereas a disabled graphic below is merely passed over
  // and its children are still tried.
  if (!object.ActiveInHierarchy()) return;
  for (const CanvasGroup* group : object.GetComponents<CanvasGroup>())
    if (group->Enabled() && !group->blocksRaycasts) return;
  if (const auto* rect = object.GetComponent<RectTransform>())
    for (Graphic* g : object.GetComponents<Graphic>())
      if (g->Enabled() && g->raycastTarget && rect->ScreenRect().Contains(point)) top = g;
  for (GameObject* child : object.Children()) Walk(*child, point, top);
}

}  // namespace

UiHit UiRaycast(Vector2 screenPoint) {
  Engine* engine = Engine::Current();
  return engine ? UiRaycast(*engine, screenPoint) : UiHit{};
}

UiHit UiRaycast(Engine& engine, Vector2 screenPoint) {
  // Only canvases without another canvas above them are roots; a nested one is walked as part of
  // its root, so its own sorting order has no effect here.
  std::vector<Canvas*> roots;
  for (Scene* scene : {&engine.ProcessScene(), &engine.ActiveScene()})
    for (Canvas* canvas : scene->FindComponents<Canvas>())
      if (canvas->Enabled() && !(canvas->gameObject().Parent() && canvas->gameObject().Parent()->GetComponentInParent<Canvas>()))
        roots.push_back(canvas);
  // Top first; among equals, the one made later draws over the others.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
  // Takes each run of equal sorting order from its back: A at 0, B at 0 and C at 10 are tried as
  // C, B, A. The active scene is listed last, so it wins ties with the process scene.
  for (auto it = roots.begin(); it != roots.end();) {
    auto end = std::find_if(it, roots.end(), [&](const Canvas* c) { return c->sortingOrder != (*it)->sortingOrder; });
    for (auto canvas = end; canvas != it;) {
      --canvas;
      Graphic* top = nullptr;
      Walk((*canvas)->gameObject(), screenPoint, top);
      if (!top) continue;
      UiHit hit{top, nullptr};
      if (auto* control = top->gameObject().GetComponentInParent<Selectable>(); control && control->IsInteractable())
        hit.selectable = control;
      return hit;
    }
    it = end;
  }
  return {};
}

}  // namespace engine
