#pragma once
// The car the end of the race shows on the grid: only drawn, never driven, in the look
// of the car it stands for.
#include "engine/component.h"

namespace render {

// A car that is only drawn: `source` lends it its look.
class DisplayCar : public engine::Component {
 public:
  explicit DisplayCar(const engine::GameObject* source) : source(source) {}
  const engine::GameObject* source;
};

}  // namespace render
