#pragma once
// What the physics world reports to components: trigger entries and exits, and
// collision contacts on the first step of a contact and on every step while it lasts.
#include <string>

#include "engine/math.h"

namespace engine {

class GameObject;

struct TriggerContact {
  GameObject* other = nullptr;  // the object owning the entering shape
  std::string tag;              // the entering shape's tag
};

struct Collision {
  GameObject* other = nullptr;
  // The other collider's material name as the engine reports it: "Track (Instance)".
  std::string materialName;
  Vector3 point;
  Vector3 normal;  // points from the other collider towards us
  float impulse = 0;
  Vector3 relativeVelocity;
};

}  // namespace engine
