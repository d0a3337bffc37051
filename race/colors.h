#pragma once
// The scene's palette for time displays and lists. All colours but `penalty` are scene
// data; the penalty amber is fixed.
#include "engine/base_behaviour.h"
#include "engine/math.h"

namespace Redirar {

class Colors : public engine::BaseBehaviour {
 public:
  static inline Colors* color = nullptr;  // the palette of the scene being played

  engine::Color error{0.85f, 0.15f, 0.15f, 1};
  engine::Color penalty{0.746f, 0.516f, 0.117f, 0.797f};
  engine::Color success{0.2f, 0.7f, 0.25f, 1};
  engine::Color basic{1, 1, 1, 1};
  engine::Color background{0.08f, 0.08f, 0.1f, 0.8f};
  engine::Color oddRow{0.14f, 0.14f, 0.16f, 0.9f};
  engine::Color evenRow{0.1f, 0.1f, 0.12f, 0.9f};
  engine::Color black{0, 0, 0, 1};
  engine::Color worldRecord{0.55f, 0.3f, 0.8f, 1};

 protected:
  void OnCreate() override { color = this; }
  void OnDestroy() override {
    if (color == this) color = nullptr;
  }
};

// The palette of the scene, or the default one when a scene has none.
const Colors& Palette();

}  // namespace Redirar
