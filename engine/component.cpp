/*
 * Reaches the transform, scene, engine and routine runner through the owning object, so
 * gameObject_ must be set before those calls.
 */
#include "engine/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/engine.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }
Scene& Component::scene() const { return gameObject_->scene(); }
Engine& Component::engine() const { return gameObject_->scene().engine(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  gameObject_->RefreshActivation();
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // Teardown sets destroyed_ and then calls StopAll, so a routine accepted later would outlive its
  // component; the caller gets an empty handle instead.
  if (destroyed_ || pendingDestroy_) return {};
  return engine().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) { engine().routines().Stop(handle); }
void Component::StopAllRoutines() { engine().routines().StopAll(this); }

std::string Component::TypeName() const { return ShortTypeName(typeid(*this)); }

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Template arguments are cut first because they can contain "::" too: "a::Box<b::Item>" becomes
  // "a::Box" and then "Box", where the other order would give "Item>".
  if (auto template_at = name.find('<'); template_at != std::string::npos) name.resize(template_at);
  if (auto scope = name.rfind("::"); scope != std::string::npos) name = name.substr(scope + 2);
  return name;
}

}  // namespace engine
