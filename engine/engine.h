#pragma once
// The frame loop and the scenes it drives.
//
// One frame, Engine::Frame(dt):
//   1. clocks advance (game time by dt * timeScale, real time by dt); beginFrame
//      (input) runs;
//   2. components created since the last frame get OnStart;
//   3. physics steps, 0..n of them: the scaled time is added to an accumulator and
//      each whole fixed step (0.02 s) runs the components' OnPhysicsStep, then the
//      scene's physics world, which reports triggers and contacts. None run at
//      time scale 0;
//   4. OnFrame on every active, enabled component;
//   5. routines whose wait is over resume;
//   6. OnLateFrame (cameras);
//   7. objects destroyed during the frame are torn down, then a requested scene
//      load is applied.
// Components are called in creation order, process scene first.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/routine_scheduler.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine {

// A scene is built by a list of steps; a background load runs one step per frame so
// the loading screen can show progress.
using SceneBuildStep = std::function<void(Scene&)>;

// A background scene load. Progress climbs to 0.9 while the scene is built and holds
// there until allowSceneActivation is set; the scene then replaces the active one and
// the load is done (progress 1).
struct SceneLoad {
  std::string sceneName;
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
  std::string error;  // set, with isDone, when the scene could not be built
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this process (the last one made and not yet gone).
  static Engine* Current();

  void Frame(float dt);
  // As Frame(dt), where the wall clock moved `realDt` (a slow frame's game time is held
  // back for the physics' sake; real time, which a room's clock follows, is not).
  void Frame(float dt, float realDt);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  RoutineScheduler& routines() { return routines_; }

  Scene& ActiveScene() { return *active_; }
  // Holds what lives for the whole process (singletons); never unloaded.
  Scene& ProcessScene() { return *process_; }
  void KeepAcrossLoads(GameObject& root);

  void RegisterScene(const std::string& name, std::vector<SceneBuildStep> steps);
  void RegisterScene(const std::string& name, SceneBuildStep build) { RegisterScene(name, std::vector{std::move(build)}); }
  bool HasScene(const std::string& name) const { return builders_.contains(name); }
  // Replaces the active scene at the end of this frame (at once outside a frame).
  // Loading the active scene's name restarts it. Throws std::invalid_argument for an unknown name.
  void LoadScene(const std::string& name);
  std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);

  // Deferred to the end of the frame (the next frame when called between frames).
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  // Tears down what was destroyed at once; for tests and the headless runner between frames.
  void FlushDestroyed() { TearDownDestroyed(); }

  // Searches the active scene, then the process scene.
  GameObject* Find(const std::string& nameOrPath) const;
  GameObject* FindWithTag(const std::string& tag) const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    if (auto* t = active_->FindComponent<T>(includeInactive)) return t;
    return process_->FindComponent<T>(includeInactive);
  }

  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  bool InFrame() const { return inFrame_; }

  Event<> beginFrame;  // input sources poll here
  Event<const std::string&> sceneLoaded;

 private:
  friend class GameObject;
  void QueueDestroy(GameObject* object);
  void QueueDestroy(Component* component);
  void TearDownDestroyed();
  void ApplySceneChange();
  std::unique_ptr<Scene> Build(const std::string& name);
  void Activate(std::unique_ptr<Scene> scene);
  void AdvanceBackgroundLoad();

  Time time_;
  RoutineScheduler routines_{time_};
  std::unique_ptr<Scene> process_;
  std::unique_ptr<Scene> active_;
  std::map<std::string, std::vector<SceneBuildStep>> builders_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::string pendingLoad_;

  struct Background {
    std::shared_ptr<SceneLoad> load;
    std::unique_ptr<Scene> scene;
    std::size_t nextStep = 0;
  };
  std::unique_ptr<Background> background_;
  double accumulator_ = 0;
  bool inFrame_ = false;
  bool activating_ = false;
  bool quitRequested_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace engine
