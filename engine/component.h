#pragma once
// The base of everything placed on a game object. The engine calls the life events in
// this order: OnCreate (when the component comes to life in a live scene; on an inactive
// object too), OnEnable, OnStart (once, before its first physics step or frame),
// OnPhysicsStep, OnFrame, OnLateFrame, OnDisable, OnDestroy. Nothing is called while the
// object is inactive or the component disabled, except OnCreate and OnDestroy.
#include <string>

#include "engine/contact.h"
#include "engine/routine.h"

namespace engine {

class Engine;
class GameObject;
class Scene;
class Transform;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Scene& scene() const;
  Engine& engine() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool Created() const { return created_; }
  bool Started() const { return started_; }

  // Routines run after the frame updates and end with this component.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Contact reports from the physics world, delivered to every enabled component of
  // the object that owns the collider.
  virtual void OnTriggerEnter(const TriggerContact&) {}
  virtual void OnTriggerExit(const TriggerContact&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}

  // A named method called by SendMessage (timed events of state machines, buttons
  // wired in scene data). Returns true when this component has such a method.
  virtual bool OnMessage(const std::string& /*method*/) { return false; }

  // A short type name for logs and for objects a singleton creates.
  virtual std::string TypeName() const;

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // How the start event is delivered; BaseBehaviour checks its references first.
  virtual void RunStart() { OnStart(); }

 private:
  friend class GameObject;
  friend class Scene;
  friend class Engine;
  friend class ComponentWalk;

  // The per-frame hooks. Reaching one of these defaults tells the scene the component
  // has no such hook, so its walk drops it: most components have none of the three.
  // They are private so that no override can call one as a base and be dropped.
  virtual void OnPhysicsStep() { lacks_ |= kPhysicsStepHook; }
  virtual void OnFrame() { lacks_ |= kFrameHook; }
  virtual void OnLateFrame() { lacks_ |= kLateFrameHook; }

  static constexpr unsigned kPhysicsStepHook = 1, kFrameHook = 2, kLateFrameHook = 4;
  // Running: started, enabled on an active object and not destroyed; what the walks call.
  bool Running() const { return started_ && enableCalled_ && !destroyed_; }

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool destroyed_ = false;
  bool pendingDestroy_ = false;
  unsigned lacks_ = 0;           // the per-frame hooks found to be the empty defaults
  unsigned long long order_ = 0;  // its place in its scene's creation order
};

std::string ShortTypeName(const std::type_info& type);

}  // namespace engine
