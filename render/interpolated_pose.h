#pragma once
// Where a physics-driven object should be drawn. The physics moves it in fixed steps
// (0.02 s) while the display shows frames at its own rate, so drawing the last step's
// pose makes the car judder, moving one step on some frames and two or none on others.
// This keeps the pose from before the latest step and blends towards the latest by how
// far the game clock has run past that step: the picture trails the simulation by
// under one step and moves evenly. The camera follows the blended pose too.
#include "engine/component.h"
#include "engine/math.h"

namespace render {

class InterpolatedPose : public engine::Component {
 public:
  engine::Vector3 Position() const;
  engine::Quaternion Rotation() const;

 protected:
  void OnPhysicsStep() override;

 private:
  float Fraction() const;
  bool stepped_ = false;
  engine::Vector3 previousPosition_;
  engine::Quaternion previousRotation_;
};

// The pose to draw `object` at: blended when it has an InterpolatedPose, else its transform's.
engine::Vector3 DrawnPosition(const engine::GameObject& object);
engine::Quaternion DrawnRotation(const engine::GameObject& object);

}  // namespace render
