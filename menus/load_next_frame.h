#pragma once
// Loads a scene from inside the next frame, so that the button whose answer asked for
// it is not destroyed while it is still being pressed. Lives on an object that stays
// active (a popup canvas), since a closed popup's own objects run no frames.
#include <string>
#include <utility>

#include "engine/base_behaviour.h"
#include "engine/engine.h"

namespace Redirar {

class LoadNextFrame : public engine::BaseBehaviour {
 public:
  std::string scene;

 protected:
  void OnFrame() override {
    if (!scene.empty()) engine().LoadScene(std::exchange(scene, std::string()));
  }
};

}  // namespace Redirar
