#include "engine/base_behaviour.h"

#include <spdlog/spdlog.h>

#include "engine/game_object.h"

namespace engine {

bool BaseBehaviour::CheckDependencies() const {
  bool all = true;
  for (const auto& d : Dependencies()) {
    if (d.set) continue;
    all = false;
    spdlog::error("{} on \"{}\": required reference \"{}\" is not set", TypeName(), gameObject().Name(), d.name);
  }
  return all;
}

void BaseBehaviour::RunStart() {
  // After OnStart: many references are looked up there.
  OnStart();
  CheckDependencies();
}

}  // namespace engine
