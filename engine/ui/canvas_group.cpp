/*
 * Folds the settings of the canvas groups above an object into one answer, by walking towards the
 * root with a visitor that can end the walk early.
 */
#include "engine/ui/canvas_group.h"

#include "engine/game_object.h"

namespace engine {

namespace {
// Calls visit(group) up the chain until it returns false or a group ignores its parents.
template <class Visit>
void ForEachGroup(const GameObject& object, Visit visit) {
  for (const GameObject* o = &object; o; o = o->Parent()) {
    for (const CanvasGroup* group : o->GetComponents<CanvasGroup>()) {
      if (!group->Enabled()) continue;
      // The visitor runs first, so a group that ignores its parents still counts itself.
      if (!visit(*group) || group->ignoreParentGroups) return;
    }
  }
}
}  // namespace

bool GroupsAllowInteraction(const GameObject& object) {
  bool allowed = true;
  // The assignment is also the return value: the walk stops at the first false, so no later group
  // can overwrite it.
  ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.interactable; });
  return allowed;
}

bool GroupsAllowRaycasts(const GameObject& object) {
  bool allowed = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts; });
  return allowed;
}

float GroupAlpha(const GameObject& object) {
  float alpha = 1;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    alpha *= g.alpha;
    return true;
  });
  return alpha;
}

}  // namespace engine
