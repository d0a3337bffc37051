#pragma once
// Settings that an element passes down to everything under it: a fade (alpha), whether
// the controls respond (interactable) and whether pointer events reach them (blocks
// raycasts). Groups nest; a group that ignores its parents starts the chain afresh.
#include "engine/component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Walk the enabled groups on `object` and its ancestors.
bool GroupsAllowInteraction(const GameObject& object);
bool GroupsAllowRaycasts(const GameObject& object);
float GroupAlpha(const GameObject& object);

}  // namespace engine
