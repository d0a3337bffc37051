#pragma once
// The race camera and its four ways of looking at the car. After every frame's updates
// (late update: the car has moved) it places its object:
//   SmoothLookAt  a chase behind the car whose yaw and height ease after the car's;
//   MouseOrbit    round the car as the mouse (or the right stick) turns it, the wheel
//                 bringing it closer or farther;
//   FixedTo       riding on a view point of the car (the cockpit, the nose, over the
//                 airbox), rolling with the device's sideways tilt when the camera-tilt
//                 option allows it and swaying with the car's acceleration when asked;
//   Map           high over the car looking down, the car's heading up the picture.
// CarCameraController (car_camera_controller.h) picks the mode and the view point.
//
// The car is read through `targetPose`, so the window can hand over the pose the car is
// drawn at between physics steps, and the lens is passed through `keepClear`, which knows
// the scenery and the other cars; both default to nothing special, which is what tests of
// the modes themselves want.
#include <cstdint>
#include <functional>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

class GameOptions;

namespace Kestrix::Car {
class CarDynamics;
}

namespace Race {

enum class Cameras : std::int32_t { SmoothLookAt = 0, MouseOrbit = 1, FixedTo = 2, Map = 3 };

// An angle below -360 is raised by 360 and one above 360 lowered by 360, then it is
// clamped to [min, max].
float ClampAngle(float angle, float min, float max);
// `from` moved a fraction `t` (clamped to [0, 1]) of the shorter way round to `to`, degrees.
float LerpAngle(float from, float to, float t);

struct CameraPose {
  engine::Vector3 position;
  engine::Quaternion rotation;
};

class CarCameras : public engine::Component {
 public:
  Cameras mycamera = Cameras::SmoothLookAt;
  engine::GameObject* target = nullptr;
  float distance = 10;
  float height = 2.5f;
  float yawAngle = 0;
  float pitchAngle = -2.5f;
  float rotationDamping = 3;
  float heightDamping = 2;
  bool cameraTilt = true;
  bool dampFixedCamera = false;
  bool mouseOrbitFixedCamera = false;
  bool driverView = false;
  float xSpeed = 10, ySpeed = 10;
  float yMinLimit = -20, yMaxLimit = 80;
  float distanceMin = 4, distanceMax = 30;
  float mouseDamping = 10;
  float x = 0, y = 0, z = 0;
  float mapHeight = 70;     // metres over the car when the map mode begins
  float fieldOfView = 60;   // vertical, degrees

  // Where the target is drawn; empty: its transform.
  std::function<CameraPose(const engine::GameObject&)> targetPose;
  // Moves a wanted lens so nothing stands on it or between it and `pivot`, the point it
  // must see; empty: the lens stays where it is wanted.
  std::function<engine::Vector3(engine::Vector3 pivot, engine::Vector3 lens, float dt)> keepClear;
  // The game options' camera tilt and their apply event; empty: tilt stays as set.
  std::function<const GameOptions&()> options;
  engine::Event<>* optionsApply = nullptr;

  void OnCameraTiltOptionUpdate();
  // Starts the current mode afresh from where the car is (the controller calls it on
  // every change of view), so a switch does not sweep across the track.
  void Restart();

  // The filtered device acceleration and the sway, for tests.
  engine::Vector3 FilteredAcceleration() const { return filtered_; }
  engine::Vector3 MovementSway() const { return movementSway_; }
  float PitchSway() const { return pitchSway_; }

 protected:
  void OnStart() override;
  void OnDestroy() override;
  void OnLateFrame() override;
  void OnPhysicsStep() override;

 private:
  CameraPose Target() const;
  engine::Vector3 Clear(engine::Vector3 pivot, engine::Vector3 lens, float dt) const;
  void SmoothLookAt(const CameraPose& at, float dt);
  void MouseOrbit(const CameraPose& at, float dt);
  void FixedTo(const CameraPose& at);
  void Map(const CameraPose& at);
  void FollowMouse(float dt);

  Kestrix::Car::CarDynamics* dynamics_ = nullptr;
  engine::EventToken applyToken_ = 0;
  bool placed_ = false;
  float currentYaw_ = 0, currentHeight_ = 0;
  engine::Quaternion orbit_ = engine::Quaternion::Identity();
  engine::Vector3 filtered_;
  engine::Vector3 lastVelocity_;
  bool haveVelocity_ = false;
  engine::Vector3 movementSway_;
  float pitchSway_ = 0;
  float mapPitch_ = 90, mapRoll_ = 0;
};

}  // namespace Race
