#pragma once
// The base of the game's scene components. A component names the references it cannot
// work without; once it has started, each one left unset is logged, so a scene wired
// wrongly says so instead of failing later.
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {

class BaseBehaviour : public Component {
 public:
  struct Dependency {
    std::string name;
    bool set;
  };
  // Logs each unset dependency; true when all are set.
  bool CheckDependencies() const;

 protected:
  // The references this component needs, with whether each is set.
  virtual std::vector<Dependency> Dependencies() const { return {}; }
  void RunStart() override;
};

}  // namespace engine
