/*
 * Creates state objects from factories found by type name, and owns the shared registry.
 */
#include "engine/state_object.h"

namespace engine {

StateObjectRegistry& StateObjectRegistry::Default() {
  // Built on the first call, so registrations made by static initializers elsewhere find it ready.
  static StateObjectRegistry registry;
  return registry;
}

std::unique_ptr<StateObject> StateObjectRegistry::Create(const std::string& typeName) const {
  auto it = factories_.find(typeName);
  return it == factories_.end() ? nullptr : it->second();
}

}  // namespace engine
