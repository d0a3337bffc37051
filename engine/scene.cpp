#include "engine/scene.h"

#include <algorithm>
#include <functional>

#include <spdlog/spdlog.h>

#include "engine/engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() { DestroyAll(); }

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *object;
  if (parent) {
    ref.scene_ = parent->scene_;
    ref.parent_ = parent;
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  return ref;
}

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> out;
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

namespace {
// A component that throws from a life event is logged and the frame goes on: one broken
// object must not take the game down with it.
template <class F>
void Guarded(Component& c, const char* event, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    spdlog::error("{} on \"{}\" failed in {}: {}", c.TypeName(), c.gameObject().Name(), event, e.what());
  }
}

// Depth first over active objects; stops when `visit` returns true.
bool VisitActive(const GameObject& object, const std::function<bool(GameObject&)>& visit) {
  if (!object.ActiveSelf()) return false;
  if (visit(const_cast<GameObject&>(object))) return true;
  for (GameObject* child : object.Children())
    if (VisitActive(*child, visit)) return true;
  return false;
}
}  // namespace

GameObject* Scene::Find(const std::string& nameOrPath) const {
  auto slash = nameOrPath.find('/');
  if (slash != std::string::npos) {
    const std::string first = nameOrPath.substr(0, slash);
    for (const auto& root : roots_) {
      if (root->Name() != first || !root->ActiveSelf()) continue;
      GameObject* found = root->FindChild(nameOrPath.substr(slash + 1));
      if (found && found->ActiveInHierarchy()) return found;
    }
    return nullptr;
  }
  GameObject* result = nullptr;
  for (const auto& root : roots_) {
    if (VisitActive(*root, [&](GameObject& o) {
          if (o.Name() != nameOrPath) return false;
          result = &o;
          return true;
        }))
      break;
  }
  return result;
}

GameObject* Scene::FindWithTag(const std::string& tag) const {
  GameObject* result = nullptr;
  for (const auto& root : roots_) {
    if (VisitActive(*root, [&](GameObject& o) {
          if (!o.CompareTag(tag)) return false;
          result = &o;
          return true;
        }))
      break;
  }
  return result;
}

std::vector<GameObject*> Scene::FindAllWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (const auto& root : roots_)
    VisitActive(*root, [&](GameObject& o) {
      if (o.CompareTag(tag)) out.push_back(&o);
      return false;
    });
  return out;
}

void Scene::Register(Component* component) {
  components_.push_back(component);
  component->order_ = nextOrder_++;
  if (component->enableCalled_) Enabled(component);  // moved here from another scene
}

void Scene::Unregister(Component* component) {
  // Destroyed slots are nulled, not erased, so tearing down a subtree does not shift the
  // list once per component; Engine compacts after tearing objects down.
  auto it = std::find(components_.rbegin(), components_.rend(), component);
  if (it != components_.rend()) {
    *it = nullptr;
    holes_ = true;
  }
  std::erase(unstarted_, component);
  physicsStepWalk_.Remove(component);
  frameWalk_.Remove(component);
  lateFrameWalk_.Remove(component);
}

void Scene::CompactComponents() {
  if (!holes_) return;
  std::erase(components_, nullptr);
  holes_ = false;
}

void Scene::Enabled(Component* component) {
  if (component->destroyed_) return;
  if (!component->started_) {
    unstarted_.push_back(component);
    return;
  }
  physicsStepWalk_.Add(component);
  frameWalk_.Add(component);
  lateFrameWalk_.Add(component);
}

void Scene::Disabled(Component* component) {
  physicsStepWalk_.Remove(component);
  frameWalk_.Remove(component);
  lateFrameWalk_.Remove(component);
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> root) {
  root->parent_ = nullptr;
  if (root->scene_ != this) root->SetSceneRecursive(this);
  roots_.push_back(std::move(root));
}

void Scene::MakeLive() {
  live_ = true;
  // A copy of the roots: a singleton coming to life moves its object to the process scene.
  for (GameObject* root : Roots()) root->RefreshActivation();
}

void Scene::StartPending() {
  if (unstarted_.empty()) return;
  // What a start enables waits for the next call, as it always has.
  std::vector<Component*> batch;
  batch.swap(unstarted_);
  std::sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) { return a->order_ < b->order_; });
  batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
  for (Component* c : batch) {
    if (c->destroyed_ || c->started_ || !c->enableCalled_ || c->pendingDestroy_) continue;
    c->started_ = true;
    // Its scene, not necessarily this one: an earlier start may have moved it.
    c->gameObject_->scene_->Enabled(c);
    Guarded(*c, "OnStart", [c] { c->RunStart(); });
  }
}

void Scene::PhysicsStep(float fixedDeltaTime) {
  physicsStepWalk_.Walk([](Component& c) { Guarded(c, "OnPhysicsStep", [&c] { c.OnPhysicsStep(); }); });
  if (physics_) physics_->Simulate(fixedDeltaTime);
}

void Scene::FrameUpdate() {
  frameWalk_.Walk([](Component& c) { Guarded(c, "OnFrame", [&c] { c.OnFrame(); }); });
}

void Scene::LateUpdate() {
  lateFrameWalk_.Walk([](Component& c) { Guarded(c, "OnLateFrame", [&c] { c.OnLateFrame(); }); });
}

void Scene::DestroyAll() {
  if (live_) {
    for (auto& root : roots_) root->MarkForDestroy();
    for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->DestroyNow();
  }
  // Objects go before the physics world: their bodies leave it as they are destroyed.
  roots_.clear();
  components_.clear();
  holes_ = false;
  unstarted_.clear();
  physicsStepWalk_.Clear();
  frameWalk_.Clear();
  lateFrameWalk_.Clear();
  physics_.reset();
  live_ = false;
}

}  // namespace engine
