#pragma once
// How much of the screen's resolution the 3D scene is drawn at, at the low preset: a frame
// that runs late (slower than 50 a second, so a 60 Hz display misses its refresh) brings
// the scene down a tenth, to six tenths at least, behind a HUD that stays sharp; three
// seconds in time at a resolution try the next tenth up again. The frames' intervals are
// smoothed, so one slow frame (a load, a hitch) changes nothing.
namespace render {

class DynamicResolution {
 public:
  static constexpr float kLate = 1.0f / 50;  // seconds a frame
  static constexpr float kLowest = 0.6f, kStep = 0.1f;
  static constexpr float kSettle = 0.5f;   // seconds after a change before the next one down
  static constexpr float kRetry = 3.0f;    // seconds in time before trying a step up

  // One frame that took `seconds` since the last; returns the scale to draw it at.
  float Frame(float seconds);
  // Back to full resolution (the preset changed, or a new scene).
  void Reset();
  float Scale() const { return scale_; }

 private:
  float scale_ = 1;
  float smoothed_ = 0;  // 0: no frame yet
  float sinceChange_ = 0, inTime_ = 0;
};

}  // namespace render
