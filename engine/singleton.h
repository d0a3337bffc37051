#pragma once
// A component of which the process holds one copy. GetInstance finds the copy or makes
// one on an object named after the type in the process scene, which survives scene
// loads. A copy placed in a scene while another exists destroys its object at once.
// Derived types use OnSingletonCreate instead of OnCreate, so a copy about to go never runs it.
#include "engine/base_behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace engine {

template <class T>
class Singleton : public BaseBehaviour {
 public:
  static T& GetInstance() {
    if (instance_) return *instance_;
    Engine& engine = *Engine::Current();
    if (T* existing = engine.FindComponent<T>(true)) return *existing;
    GameObject& object = engine.ProcessScene().CreateObject(ShortTypeName(typeid(T)));
    return object.AddComponent<T>();
  }
  static bool HasInstance() { return instance_ != nullptr; }

 protected:
  virtual void OnSingletonCreate() {}
  virtual void OnSingletonDestroy() {}

 private:
  void OnCreate() final {
    if (instance_ && instance_ != this) {
      engine().Destroy(gameObject());
      return;
    }
    instance_ = static_cast<T*>(this);
    engine().KeepAcrossLoads(gameObject());
    OnSingletonCreate();
  }
  void OnDestroy() final {
    if (instance_ != this) return;
    OnSingletonDestroy();
    instance_ = nullptr;
  }

  static inline T* instance_ = nullptr;
};

}  // namespace engine
