#pragma once
// Steering from keys and a stick. A key is all or nothing, so what it asks for is eased
// in: the lock builds up over a fraction of a second while the key is held and falls
// back to the centre faster once it is let go, so a tap turns the car a little and a
// held key a lot. A stick moves the same way, as far as it is pushed.
//
// The lock is counted in the part of the car's lock it can use at its speed (the
// steering aid takes lock away as the speed rises): a held key reaches the most the
// car allows, however fast it goes, and a tap at 250 km/h turns the car as gently, in
// proportion, as a tap in a hairpin. Without that, a tap at speed would be full lock.
//
// The steering sensitivity (its multiplier, 1 to 3, 2 the default) sets how quickly the
// lock builds up: at 1 it takes twice as long as at 2, at 3 two thirds of it.
namespace Race {

struct KeyboardSteeringSettings {
  float rampTime = 0.3f;     // s from the centre to the usable lock at the default sensitivity
  float returnTime = 0.12f;  // s from the usable lock back to the centre
};

class KeyboardSteering {
 public:
  explicit KeyboardSteering(KeyboardSteeringSettings settings = {}) : settings_(settings) {}

  // Advances by `dt` seconds towards `target` (-1 full left to 1 full right: the keys
  // give -1, 0 or 1, a stick anything between) and returns the steering input: the eased
  // value times `usableLock`, the fraction (0 to 1] of the full lock the car can use now.
  // `multiplier` is the sensitivity's (SteeringSensitivity::compute).
  float Step(float target, float usableLock, float multiplier, float dt);
  // The eased value, -1 to 1, in units of the usable lock.
  float Value() const { return value_; }
  void Reset() { value_ = 0; }
  const KeyboardSteeringSettings& Settings() const { return settings_; }

 private:
  KeyboardSteeringSettings settings_;
  float value_ = 0;
};

}  // namespace Race
