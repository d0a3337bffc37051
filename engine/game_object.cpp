/*
 * Keeps the tree of objects and tells their components when to start and stop. An object is owned
 * by its parent's children_ or, at the top, by its scene's roots_. A component should run when it
 * is enabled, not marked for destruction, and its object and all ancestors are active;
 * enableCalled_ remembers what it was last told, so OnEnable and OnDisable alternate. Destruction
 * marks a subtree, then DestroyNow sends the last events, and dropping the owner's pointer deletes
 * it.
 */
#include "engine/game_object.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActivation();
}

void GameObject::RefreshActivation() {
  if (!scene_->Live()) return;
  const bool active = ActiveInHierarchy();
  // Index loops: a life event may add components or children.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.destroyed_) continue;
    // OnCreate comes once, even on an inactive object; only OnEnable waits for activity.
    if (!c.created_) {
      c.created_ = true;
      c.OnCreate();
    }
    const bool shouldRun = active && c.enabled_ && !c.pendingDestroy_ && !c.destroyed_;
    if (shouldRun && !c.enableCalled_) {
      // Set before the callbacks, so a refresh triggered from inside OnEnable does not call it
      // again.
      c.enableCalled_ = true;
      scene_->Enabled(&c);
      c.OnEnable();
    } else if (!shouldRun && c.enableCalled_) {
      c.enableCalled_ = false;
      scene_->Disabled(&c);
      c.OnDisable();
    }
    // Routines stop when the object is inactive; disabling just the component leaves them running
    // here.
    if (!active) scene_->engine().routines().StopAll(&c);
  }
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActivation();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  // A component added to an object already marked is marked too, so it is not enabled below.
  c->pendingDestroy_ = pendingDestroy_;
  components_.push_back(std::move(component));
  scene_->Register(c);
  if (!scene_->Live()) return;
  c->created_ = true;
  c->OnCreate();
  if (c->destroyed_) return;
  const bool shouldRun = ActiveInHierarchy() && c->enabled_ && !c->pendingDestroy_;
  if (shouldRun && !c->enableCalled_) {
    c->enableCalled_ = true;
    scene_->Enabled(c);
    c->OnEnable();
  }
}

std::vector<GameObject*> GameObject::Children() const {
  std::vector<GameObject*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

GameObject* GameObject::FindChild(const std::string& nameOrPath) const {
  auto slash = nameOrPath.find('/');
  const std::string first = nameOrPath.substr(0, slash);
  for (const auto& child : children_) {
    if (child->name_ != first) continue;
    if (slash == std::string::npos) return child.get();
    // Siblings may share a name: with two children called "Arm", "Arm/Hand" is also looked for in
    // the second.
    if (auto* found = child->FindChild(nameOrPath.substr(slash + 1))) return found;
  }
  return nullptr;
}

std::size_t GameObject::SiblingIndex() const {
  const auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return i;
  return 0;
}

void GameObject::SetSiblingIndex(std::size_t index) {
  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  std::size_t from = SiblingIndex();
  // The index counts places after the removal: in A B C D, moving A to 2 gives B C A D. The list
  // holds at least this object, so size() - 1 cannot wrap.
  index = std::min(index, siblings.size() - 1);
  auto owned = std::move(siblings[from]);
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

// The caller now owns the subtree, and dropping the result deletes it. The object must be in its
// owner's list, and parent_ and scene_ still name the old place until they are updated.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
  std::unique_ptr<GameObject> owned = std::move(*it);
  siblings.erase(it);
  return owned;
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // an object cannot hang under its own descendant
  const Vector3 worldPosition = transform_.Position();
  const Quaternion worldRotation = transform_.Rotation();
  const Vector3 worldScale = transform_.LossyScale();
  std::unique_ptr<GameObject> owned = DetachFromOwner();
  parent_ = parent;
  if (parent) {
    if (parent->scene_ != scene_) SetSceneRecursive(parent->scene_);
    parent->children_.push_back(std::move(owned));
  } else {
    scene_->roots_.push_back(std::move(owned));
  }
  if (keepWorld) {
    transform_.SetPosition(worldPosition);
    transform_.SetRotation(worldRotation);
    const Vector3 parentScale = parent ? parent->transform_.LossyScale() : Vector3::One();
    // World scale 2 under a parent scale of 4 becomes local 0.5; where the parent's scale is
    // nearly zero the world value is kept, avoiding the division.
    auto safe = [](float v, float d) { return std::fabs(d) > 1e-12f ? v / d : v; };
    transform_.SetLocalScale(
        {safe(worldScale.x, parentScale.x), safe(worldScale.y, parentScale.y), safe(worldScale.z, parentScale.z)});
  }
  RefreshActivation();
}

void GameObject::SetSceneRecursive(Scene* scene) {
  for (auto& c : components_) {
    // Done before scene_ changes, as the old scene has to be told. enableCalled_ is untouched, so
    // this step sends no OnEnable or OnDisable.
    scene_->Unregister(c.get());
    scene->Register(c.get());
  }
  scene_ = scene;
  for (auto& child : children_) child->SetSceneRecursive(scene);
}

bool GameObject::SendMessage(const std::string& method) {
  bool handled = false;
  // Each running component is asked, even after one has handled the message. The index loop allows
  // a handler to add components.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.IsActiveAndEnabled() && c.OnMessage(method)) handled = true;
  }
  return handled;
}

void GameObject::MarkForDestroy() {
  pendingDestroy_ = true;
  for (auto& c : components_) c->pendingDestroy_ = true;
  for (auto& child : children_) child->MarkForDestroy();
}

void GameObject::DestroyNow() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.destroyed_) continue;
    if (c.enableCalled_) {
      c.enableCalled_ = false;
      scene_->Disabled(&c);
      c.OnDisable();
    }
    if (c.created_) c.OnDestroy();
    c.destroyed_ = true;
    // Comes after OnDestroy, so a routine started there is stopped too.
    scene_->engine().routines().StopAll(&c);
    scene_->Unregister(&c);
  }
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->DestroyNow();
}

}  // namespace engine
