#pragma once
// A scene owns its root objects and keeps every component of its objects in creation
// order, which is the order the frame loop calls them in. A scene being built in the
// background is not live: its objects get no life events until it is activated.
// Beside the full list it keeps the components enabled but not yet started, and one walk
// per per-frame hook, so a frame touches only the components it has something to call on.
#include <memory>
#include <string>
#include <vector>

#include "engine/component_walk.h"
#include "engine/game_object.h"
#include "engine/physics_simulation.h"

namespace engine {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  Engine& engine() const { return engine_; }
  bool Live() const { return live_; }

  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  std::vector<GameObject*> Roots() const;

  // Active objects only, like a player would see them.
  GameObject* Find(const std::string& nameOrPath) const;
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;

  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && !c->destroyed_ && (includeInactive || c->gameObject().ActiveInHierarchy()))
        return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && !c->destroyed_ && (includeInactive || c->gameObject().ActiveInHierarchy()))
        out.push_back(t);
    return out;
  }

  void SetPhysics(std::unique_ptr<PhysicsSimulation> physics) { physics_ = std::move(physics); }
  PhysicsSimulation* Physics() const { return physics_.get(); }

  std::size_t ComponentCount() const { return components_.size(); }

 private:
  friend class Engine;
  friend class GameObject;

  void Register(Component* component);
  void Unregister(Component* component);
  // Called as a component's OnEnable is delivered and as it is matched by OnDisable.
  void Enabled(Component* component);
  void Disabled(Component* component);
  // Drops the slots of destroyed components, when there are any.
  void CompactComponents();
  void AdoptRoot(std::unique_ptr<GameObject> root);
  void MakeLive();
  void StartPending();
  void PhysicsStep(float fixedDeltaTime);
  void FrameUpdate();
  void LateUpdate();
  void DestroyAll();

  Engine& engine_;
  std::string name_;
  bool live_ = false;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> components_;
  bool holes_ = false;  // components_ holds destroyed slots
  unsigned long long nextOrder_ = 0;
  std::vector<Component*> unstarted_;  // enabled, not yet started; may hold one twice
  ComponentWalk physicsStepWalk_{Component::kPhysicsStepHook};
  ComponentWalk frameWalk_{Component::kFrameHook};
  ComponentWalk lateFrameWalk_{Component::kLateFrameHook};
  std::unique_ptr<PhysicsSimulation> physics_;
};

}  // namespace engine
