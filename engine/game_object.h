#pragma once
// A named, tagged object in a scene: a transform, components and ordered children.
// Objects own their children and components; the scene owns the roots. Destroying an
// object is deferred to the end of the frame, so nothing vanishes under a running update.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/component.h"
#include "engine/transform.h"

namespace engine {

class Scene;

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  // Delivers OnEnable/OnDisable (and a first OnCreate) to every component whose state changes.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  GameObject* Parent() const { return parent_; }
  // Moves the object under `parent` (nullptr: a root of its scene), keeping its world
  // pose unless keepWorld is false.
  void SetParent(GameObject* parent, bool keepWorld = true);
  std::size_t ChildCount() const { return children_.size(); }
  GameObject& Child(std::size_t index) const { return *children_.at(index); }
  std::vector<GameObject*> Children() const;
  // A descendant by name, or by a path of names such as "Panel/Time".
  GameObject* FindChild(const std::string& nameOrPath) const;
  void SetSiblingIndex(std::size_t index);
  std::size_t SiblingIndex() const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  // Self first, then descendants depth first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // Self first, then each ancestor.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Calls OnMessage(method) on each enabled component; true when one handled it.
  bool SendMessage(const std::string& method);

  bool PendingDestroy() const { return pendingDestroy_; }

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (const auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
  }

  void Attach(std::unique_ptr<Component> component);
  // Brings every component of this subtree in line with its active state.
  void RefreshActivation();
  void MarkForDestroy();
  void DestroyNow();
  void SetSceneRecursive(Scene* scene);
  std::unique_ptr<GameObject> DetachFromOwner();

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool pendingDestroy_ = false;
  GameObject* parent_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
};

}  // namespace engine
