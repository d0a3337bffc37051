#pragma once
// A test driver at the keyboard scheme's four arrow keys, with a person's limits:
//   - it reacts a quarter of a second late: each choice is made on what it saw 0.25 s
//     before, carried forward the way it expects the car to have gone on since;
//   - a key it presses stays down at least 0.1 s;
//   - it sees only the road ahead: the centre line and the road's edges within its view
//     distance in front of the car, and as far as the minimap shows ahead.
// It knows the car as a newcomer who has driven it a few laps does: about how much grip
// it has, how hard it brakes, how far a held steering key turns it at each speed.
//
// Driving: nothing until it sees the lights go out. Then the throttle, up to the speed
// from which it could brake for every bend it sees (its late reactions counted in, and
// a bend taken to wait just past the end of its sight); the brake when it is faster.
// It steers for a point ahead on the centre line, holding the key towards the side it
// wants more lock on while its fingers have given less than that, and letting go when
// they have given more. Stuck against a wall, it holds the brake to back away (the car
// goes into reverse on a held brake) and tries again.
//
// It never reads the game: what it sees comes in as sightings (from the race in the
// same process, or from the game's telemetry across a window), and what it does goes
// out as keys held.
#include <deque>
#include <optional>
#include <vector>

#include "track/driving_line.h"
#include "car/keyboard_steering.h"
#include "engine/math.h"
#include "engine/vehicle/car_dynamics.h"

namespace Redirar::Testing {

// What the driver sees of its car at one moment.
struct CarSighting {
  double time = 0;  // s
  engine::Vector3 position;
  engine::Vector3 forward;  // the car's nose, unit
  float speed = 0;          // m/s along the nose, negative backwards
  bool lightsOut = false;   // the start lights have gone out
};

struct ArrowKeys {
  bool up = false, down = false, left = false, right = false;
  bool operator==(const ArrowKeys&) const = default;
};

struct KeyboardDriverSettings {
  float reaction = 0.25f;     // s
  float shortestHold = 0.1f;  // s
  float viewDistance = 150;    // m of road in front of the car the driver's view shows
  // The minimap, turned so the way ahead is up, is 420 m across with the car at its
  // middle: it shows 210 m ahead and to each side. (One that shows more ahead still
  // shows this much.)
  float minimapHalfSize = 210;  // m
  // What the driver expects of the car: lateral grip as a share of the tyres' (the rest
  // is its margin), braking in m/s², and the lock it takes on as a share of the most.
  float gripShare = 0.72f;
  float braking = 12;
  float lockShare = 0.8f;
  // Beyond its sight a bend may wait that is taken at this speed, m/s.
  float unseenBendSpeed = 22;
  float sensitivity = 0.5f;  // the option the car's steering is set to
};

class KeyboardDriver {
 public:
  explicit KeyboardDriver(Race::DrivingLine line, KeyboardDriverSettings settings = {},
                          Kestrix::Car::CarSettings car = {});

  // What can be seen at `now.time` (later than the call before); returns the keys held
  // from then until the next call.
  ArrowKeys Drive(const CarSighting& now);
  // How often it got stuck and backed away.
  int Recoveries() const { return recoveries_; }

 private:
  // The road it sees from `seen`: centre-line points from where the car is on it up to
  // where the view and the minimap end.
  std::vector<Race::LinePoint> RoadInSight(const CarSighting& seen, float& along);
  float SpeedWanted(const std::vector<Race::LinePoint>& road, float along, float speed) const;
  float CornerSpeed(float curvature) const;
  // The steering it wants, in units of the lock a held key gives at `speed`.
  float SteeringWanted(const std::vector<Race::LinePoint>& road, float along, engine::Vector3 position,
                       engine::Vector3 forward, float speed) const;
  // A key is let go only once it has been down for the shortest hold.
  void Release(bool& key, double since, bool want, double now) const;
  void Press(bool& key, double& since, bool want, double now);

  Race::DrivingLine line_;
  KeyboardDriverSettings settings_;
  Kestrix::Car::CarSettings car_;
  std::deque<CarSighting> seen_;
  float hint_ = -1;  // where on the line it last saw itself
  // The driver's feel of the lock its fingers have given: the same easing the car has.
  Race::KeyboardSteering feel_;
  double lastTime_ = -1;
  ArrowKeys keys_;
  double upSince_ = 0, downSince_ = 0, leftSince_ = 0, rightSince_ = 0;
  double stuckSince_ = -1;
  double backingUntil_ = -1;
  int recoveries_ = 0;
};

}  // namespace Redirar::Testing
