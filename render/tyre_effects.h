#pragma once
// What the tyres leave behind: dark marks on the road where they slide, dust thrown up
// from grass and gravel, and smoke from a wheel locked under braking. The renderer feeds it
// each wheel's contact once a frame; it keeps the marks (the oldest give way once there
// are kMostMarks) and the puffs, which rise, spread and fade over their short lives. No
// GL here: tyre_effects_drawing.cpp draws what it holds, and tests read it directly.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/math.h"

namespace render {

// One wheel at one frame: where it touches the ground, what it touches and how it turns.
struct WheelContact {
  enum class Ground { Air, Road, Loose };  // Loose: grass, gravel, sand
  Ground ground = Ground::Air;
  engine::Vector3 at;      // the contact point, in the world
  engine::Vector3 across;  // the axle's direction, flat, unit length
  float speed = 0;         // of the car over the ground, m/s
  bool sliding = false;    // the tyre scrubs sideways
  bool locked = false;     // braked to a stop while the car still moves
  engine::Color dust;      // the loose ground's colour
};

// A strip of rubber on the road between two frames' contacts.
struct TyreMark {
  engine::Vector3 from, to, across;
  float width = 0.3f;
};

// A puff of dust or smoke.
struct Puff {
  engine::Vector3 at, velocity;
  float age = 0, life = 1, size = 0.4f;
  engine::Color color;
};

class TyreEffects {
 public:
  static constexpr std::size_t kMostMarks = 1500;
  static constexpr std::size_t kMostPuffs = 400;

  // One frame of `dt` seconds for the wheels of one car (`car` tells one car's wheels from
  // another's, up to four wheels each). A wheel that jumped (a restart) starts afresh.
  void Update(int car, const std::vector<WheelContact>& wheels, float dt);
  // Ages and moves the puffs by `dt`; call once a frame after the cars' updates.
  void Age(float dt);
  // Forgets every mark and puff (a new track).
  void Clear();

  const std::vector<TyreMark>& Marks() const { return marks_; }
  const std::vector<Puff>& Puffs() const { return puffs_; }
  // Grows with every change to the marks, so the drawing uploads them only then.
  unsigned MarksVersion() const { return marksVersion_; }

 private:
  struct Trail {
    int car = 0, wheel = 0;
    std::optional<engine::Vector3> last;  // the previous contact while it left a mark
    float puffDue = 0;                    // seconds of puffs owed
  };
  Trail& TrailOf(int car, int wheel);
  void AddMark(const TyreMark& mark);
  void AddPuff(const Puff& puff);

  std::vector<TyreMark> marks_;
  std::size_t nextMark_ = 0;  // the oldest, once full
  std::vector<Puff> puffs_;
  std::vector<Trail> trails_;
  unsigned marksVersion_ = 0;
  unsigned seed_ = 1;
};

}  // namespace render
