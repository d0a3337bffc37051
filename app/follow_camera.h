#pragma once
// The race camera of the windowed game: a smooth chase behind the car. After every
// frame's updates (late update, so it sees where the car ended up) its yaw eases
// towards the car's and its height towards the car's plus `height`; it then stands
// `distance` behind the car along that yaw and looks at a point above the car.
// Damping uses the frame's game time, so a paused race holds the camera still. It
// follows the pose the car is drawn at (InterpolatedPose), so car and camera move together.
//
// It keeps the lens clear of the scenery: under a gantry or the start lamps it drops to
// stay `clearance` below them, and when a barrier, the ground or a post stands between
// the car and the lens it moves in front of it, easing back out once the way is clear.
#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class Transform;
}

namespace app {

class FollowCamera : public engine::Component {
 public:
  engine::GameObject* target = nullptr;
  float distance = 10;
  float height = 2.5f;
  float pitchAngle = -2.5f;   // degrees; looks this much below the line to the target's top
  float lookHeight = 1.0f;    // the point looked at, above the target
  float rotationDamping = 3;
  float heightDamping = 2;
  float fieldOfView = 60;     // vertical, degrees
  float clearance = 1.5f;     // m kept between the lens and anything overhead
  float margin = 0.5f;        // m kept in front of anything between the car and the lens

 protected:
  void OnLateFrame() override;

 private:
  engine::Vector3 KeepClear(engine::Vector3 pivot, engine::Vector3 wanted, float dt);
  bool placed_ = false;
  float pull_ = 1;  // how far out along the way to the wanted place the camera stands
  float yaw_ = 0;
  float height_ = 0;
};

// The angle from `from` to `to` in degrees along the shorter way, and `from` moved
// that fraction of the way.
float LerpAngle(float from, float to, float t);

}  // namespace app
