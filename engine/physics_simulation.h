#pragma once
// What a scene's physics world looks like to the frame loop: one call per fixed step,
// after the components' physics-step events; it delivers trigger and contact reports itself.
namespace engine {

class PhysicsSimulation {
 public:
  virtual ~PhysicsSimulation() = default;
  virtual void Simulate(float fixedDeltaTime) = 0;
};

}  // namespace engine
