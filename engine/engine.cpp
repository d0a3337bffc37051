/*
 * Runs the frame loop over two scenes, calling the process scene before the active one in each
 * pass. Destroy only marks and queues; the queues are drained near the end of the frame, just
 * before a scene change is applied. That change comes either from the name LoadScene noted or from
 * a background scene built one step per frame, and both routes end in Activate.
 */
#include "engine/engine.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
Engine* current = nullptr;
}

Engine::Engine() : previous_(current) {
  process_ = std::make_unique<Scene>(*this, "Process");
  process_->MakeLive();
  active_ = std::make_unique<Scene>(*this, "Empty");
  active_->MakeLive();
  current = this;
}

// The active scene is emptied first, while the process-wide objects still exist. The previous
// engine becomes current again only after both scenes are done.
Engine::~Engine() {
  background_.reset();
  active_->DestroyAll();
  process_->DestroyAll();
  if (current == this) current = previous_;
}

Engine* Engine::Current() { return current; }

void Engine::Frame(float dt) { Frame(dt, dt); }

void Engine::Frame(float dt, float realDt) {
  inFrame_ = true;
  ++time_.frameCount;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.realtimeSinceStartup += realDt;
  beginFrame.Invoke();
  AdvanceBackgroundLoad();

  process_->StartPending();
  active_->StartPending();

  // With a step of 0.02 and time scale 1, a dt of 0.05 runs two steps and carries 0.01 into the
  // next frame. The 1e-9 counts a remainder that rounding left just short of a step, and a step of
  // zero runs nothing instead of looping forever.
  accumulator_ += static_cast<double>(dt) * time_.timeScale;
  const double step = time_.fixedDeltaTime;
  const double frameTime = time_.time;
  const float frameDelta = time_.deltaTime;
  while (step > 0 && accumulator_ + 1e-9 >= step) {
    accumulator_ -= step;
    time_.fixedTime += step;
    // Inside a step the clock shows fixed time and the fixed delta, so hooks that read it get the
    // step's length; the frame's values return after the loop.
    time_.time = time_.fixedTime;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.inPhysicsStep = true;
    process_->PhysicsStep(time_.fixedDeltaTime);
    active_->PhysicsStep(time_.fixedDeltaTime);
    time_.inPhysicsStep = false;
  }
  time_.time = frameTime;
  time_.deltaTime = frameDelta;

  // Whatever a physics step created starts before its first frame update.
  process_->StartPending();
  active_->StartPending();
  process_->FrameUpdate();
  active_->FrameUpdate();
  routines_.ResumeDue();
  process_->LateUpdate();
  active_->LateUpdate();

  // The queues hold raw pointers, so they are emptied before a scene change replaces the active
  // scene. inFrame_ is still set during the change, so a LoadScene made by a sceneLoaded handler
  // waits for the next frame.
  TearDownDestroyed();
  ApplySceneChange();
  inFrame_ = false;
}

void Engine::Destroy(GameObject& object) {
  if (object.pendingDestroy_) return;
  object.MarkForDestroy();
  QueueDestroy(&object);
}

void Engine::Destroy(Component& component) {
  if (component.pendingDestroy_) return;
  component.pendingDestroy_ = true;
  QueueDestroy(&component);
}

void Engine::QueueDestroy(GameObject* object) { destroyQueue_.push_back(object); }
void Engine::QueueDestroy(Component* component) { componentDestroyQueue_.push_back(component); }

void Engine::TearDownDestroyed() {
  // OnDestroy may destroy more, so drain until nothing is queued.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Component*> components;
    components.swap(componentDestroyQueue_);
    for (Component* c : components) {
      if (c->destroyed_ || c->gameObject_->pendingDestroy_) continue;  // its object goes anyway
      GameObject& owner = *c->gameObject_;
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        owner.scene_->Disabled(c);
        c->OnDisable();
      }
      if (c->created_) c->OnDestroy();
      c->destroyed_ = true;
      routines_.StopAll(c);
      owner.scene_->Unregister(c);
      // This frees the component, so the routines and the scene must have let go of it by now.
      std::erase_if(owner.components_, [c](const auto& p) { return p.get() == c; });
    }

    std::vector<GameObject*> objects;
    objects.swap(destroyQueue_);
    // Only the top-most of each destroyed subtree: deleting it deletes the rest.
    std::vector<GameObject*> tops;
    // Destroying a child and then its parent queues both; the child then has a pending ancestor
    // and is left to it.
    for (GameObject* o : objects) {
      bool underAnother = false;
      for (GameObject* p = o->parent_; p; p = p->parent_)
        if (p->pendingDestroy_) underAnother = true;
      if (!underAnother && std::find(tops.begin(), tops.end(), o) == tops.end()) tops.push_back(o);
    }
    // The life events of the whole batch run before any of its objects is deleted, so an OnDestroy
    // can still reach the others.
    for (GameObject* o : tops) o->DestroyNow();
    for (GameObject* o : tops) {
      Scene* scene = o->scene_;
      o->DetachFromOwner();  // the returned owner deletes the subtree here
      scene->CompactComponents();
    }
  }
  process_->CompactComponents();
  active_->CompactComponents();
}

GameObject* Engine::Find(const std::string& nameOrPath) const {
  if (GameObject* found = active_->Find(nameOrPath)) return found;
  return process_->Find(nameOrPath);
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
  if (GameObject* found = active_->FindWithTag(tag)) return found;
  return process_->FindWithTag(tag);
}

void Engine::KeepAcrossLoads(GameObject& object) {
  GameObject* root = &object;
  if (root->parent_) root->SetParent(nullptr);
  if (root->scene_ == process_.get()) return;
  process_->AdoptRoot(root->DetachFromOwner());
}

void Engine::RegisterScene(const std::string& name, std::vector<SceneBuildStep> steps) {
  builders_[name] = std::move(steps);
}

// A later call before the change replaces the earlier name. While Activate is swapping scenes the
// request is only noted, so that the swap is not entered twice.
void Engine::LoadScene(const std::string& name) {
  if (!HasScene(name)) throw std::invalid_argument("Unknown scene \"" + name + "\"");
  pendingLoad_ = name;
  if (!inFrame_ && !activating_) ApplySceneChange();
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(const std::string& name) {
  if (!HasScene(name)) throw std::invalid_argument("Unknown scene \"" + name + "\"");
  auto load = std::make_shared<SceneLoad>();
  load->sceneName = name;
  background_ = std::make_unique<Background>();
  background_->load = load;
  background_->scene = std::make_unique<Scene>(*this, name);
  return load;
}

void Engine::AdvanceBackgroundLoad() {
  if (!background_) return;
  const auto& steps = builders_.at(background_->load->sceneName);
  if (background_->nextStep < steps.size()) {
    try {
      steps[background_->nextStep++](*background_->scene);
    } catch (const std::exception& e) {
      spdlog::error("Loading scene \"{}\" failed: {}", background_->load->sceneName, e.what());
      background_->load->error = e.what();
      background_->load->isDone = true;
      background_.reset();
      return;
    }
    // Three steps give 0.3, 0.6 and 0.9; the rest is added once the scene is active.
    background_->load->progress = 0.9f * static_cast<float>(background_->nextStep) / static_cast<float>(steps.size());
  }
}

std::unique_ptr<Scene> Engine::Build(const std::string& name) {
  auto scene = std::make_unique<Scene>(*this, name);
  for (const auto& step : builders_.at(name)) step(*scene);
  return scene;
}

// The old scene is emptied while it is still the active one, and the new one takes its place
// before going live, so events raised by going live find it through ActiveScene(). Physics time
// left over from the old scene is dropped.
void Engine::Activate(std::unique_ptr<Scene> scene) {
  const std::string name = scene->Name();
  activating_ = true;
  active_->DestroyAll();
  active_ = std::move(scene);
  accumulator_ = 0;
  active_->MakeLive();
  activating_ = false;
  spdlog::debug("Scene \"{}\" loaded", name);
  sceneLoaded.Invoke(name);
}

void Engine::ApplySceneChange() {
  if (!pendingLoad_.empty()) {
    // Taken out before the build, so a request made while building or activating is not wiped.
    const std::string name = std::move(pendingLoad_);
    pendingLoad_.clear();
    background_.reset();  // a direct load wins over one in the background
    std::unique_ptr<Scene> scene;
    try {
      scene = Build(name);
    } catch (const std::exception& e) {
      // A scene that cannot be built leaves the player where they are.
      spdlog::error("Loading scene \"{}\" failed: {}", name, e.what());
      return;
    }
    Activate(std::move(scene));
    return;
  }
  if (background_ && background_->nextStep >= builders_.at(background_->load->sceneName).size() &&
      background_->load->allowSceneActivation) {
    // Moved out first, so a background load started by a sceneLoaded handler is kept. Those
    // handlers run before isDone is set.
    auto done = std::move(background_);
    Activate(std::move(done->scene));
    done->load->progress = 1;
    done->load->isDone = true;
  }
}

}  // namespace engine
