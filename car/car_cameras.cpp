/*
 * Moves the camera's own transform after the target once a frame, in late update, by the rule of
 * the chosen mode. OnLateFrame reads the target's pose once and hands it to one mode method, which
 * writes position and rotation; placed_ tells that method whether to begin afresh or to go on from
 * its last values. OnPhysicsStep runs apart from this and leaves only the sway, which FixedTo
 * picks up on a later frame. A change of mode needs a Restart, or the new mode carries on from
 * angles and a height it never set.
 */
#include "car/car_cameras.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/vehicle/car_dynamics.h"
#include "options/game_options.h"

namespace Race {

using engine::Quaternion;
using engine::Vector3;

float ClampAngle(float angle, float min, float max) {
  // Only one turn is undone: 370 becomes 10, but -730 becomes -370, which the clamp then takes to
  // min.
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return std::clamp(angle, min, max);
}

float LerpAngle(float from, float to, float t) {
  // fmod leaves a difference within one turn and the two tests bring it to [-180, 180]. From 350
  // to 10 the difference is -340, so +20, and half way gives 360: the result is not wrapped back
  // into [0, 360).
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return from + delta * engine::Clamp01(t);
}

void CarCameras::OnStart() {
  if (target) dynamics_ = target->GetComponentInParent<Kestrix::Car::CarDynamics>();
  filtered_ = {};
  OnCameraTiltOptionUpdate();
  // The handler captures this, so OnDestroy has to drop the subscription before the component
  // goes. A zero token there means nothing was subscribed.
  if (optionsApply) applyToken_ = optionsApply->Subscribe([this] { OnCameraTiltOptionUpdate(); });
}

void CarCameras::OnDestroy() {
  if (optionsApply && applyToken_) optionsApply->Unsubscribe(applyToken_);
  applyToken_ = 0;
}

void CarCameras::OnCameraTiltOptionUpdate() {
  if (options) cameraTilt = options().cameraTilt != 0;
}

void CarCameras::Restart() {
  // The next late frame takes its start pose from the car. Dropping haveVelocity_ as well makes
  // the next physics step measure no change of speed, so an old velocity cannot kick the view.
  placed_ = false;
  haveVelocity_ = false;
  movementSway_ = {};
  pitchSway_ = 0;
}

CameraPose CarCameras::Target() const {
  if (targetPose) return targetPose(*target);
  return {target->transform().Position(), target->transform().Rotation()};
}

Vector3 CarCameras::Clear(Vector3 pivot, Vector3 lens, float dt) const {
  return keepClear ? keepClear(pivot, lens, dt) : lens;
}

void CarCameras::OnLateFrame() {
  if (!target) return;
  const CameraPose at = Target();
  const float dt = engine().time().deltaTime;
  switch (mycamera) {
    case Cameras::SmoothLookAt: SmoothLookAt(at, dt); break;
    case Cameras::MouseOrbit: MouseOrbit(at, dt); break;
    case Cameras::FixedTo: FixedTo(at); break;
    case Cameras::Map: Map(at); break;
  }
  // Set only after the mode has run, because the mode reads it to know its first frame.
  placed_ = true;
}

void CarCameras::SmoothLookAt(const CameraPose& at, float dt) {
  const float wantedYaw = at.rotation.EulerAngles().y + yawAngle;
  const float wantedHeight = at.position.y + height;
  if (!placed_) {
    // The first frame of the mode starts where the chase settles, not swinging in.
    currentYaw_ = wantedYaw;
    currentHeight_ = wantedHeight;
  }
  // The damping is a rate per second: at 3 and a 0.02 s frame the yaw covers 6% of what is left,
  // so a car turned by 90 degrees swings the camera 5.4 degrees in the first frame.
  currentYaw_ = LerpAngle(currentYaw_, wantedYaw, rotationDamping * dt);
  currentHeight_ = engine::Lerp(currentHeight_, wantedHeight, heightDamping * dt);
  Vector3 lens = at.position - Quaternion::Euler(0, currentYaw_, 0) * Vector3::Forward() * distance;
  lens.y = currentHeight_;
  const Vector3 look = at.position + Vector3::Up() * (height + pitchAngle);
  // Seen from above the car's roof: the road under a crest must not count as in the way.
  const Vector3 pivot = at.position + Vector3::Up() * std::max(1.0f, height + pitchAngle);
  engine::Transform& self = transform();
  self.SetPosition(Clear(pivot, lens, dt));
  // Comes after SetPosition, since the direction to the look point depends on where Clear left the
  // lens.
  self.LookAt(look);
}

void CarCameras::FollowMouse(float dt) {
  (void)dt;
  const engine::Input* input = engine::Input::Current();
  if (!input) return;
  // No frame time here: the axes add to the angles directly, scaled by the speeds. A Mouse Y of
  // -10 at speed 10 raises the pitch by 100 degrees before the limit.
  x += input->GetAxis("Mouse X") * xSpeed;
  y -= input->GetAxis("Mouse Y") * ySpeed;
  y = ClampAngle(y, yMinLimit, yMaxLimit);
  // The wheel axis counts whole notches; the orbit's zoom was tuned to a tenth of that.
  distance = std::clamp(distance - 5 * 0.1f * input->GetAxis("Mouse ScrollWheel"), distanceMin, distanceMax);
}

void CarCameras::MouseOrbit(const CameraPose& at, float dt) {
  if (!placed_) {
    // The orbit begins behind the car, a little above it.
    x = at.rotation.EulerAngles().y;
    y = ClampAngle(15, yMinLimit, yMaxLimit);
    orbit_ = Quaternion::Euler(y, x, 0);
  }
  FollowMouse(dt);
  // x, y are the wanted angles and orbit_ the eased ones, so the limits hold for the goal while
  // the picture glides towards it.
  orbit_ = Quaternion::Slerp(orbit_, Quaternion::Euler(y, x, 0), dt * mouseDamping);
  const Vector3 lens = orbit_ * Vector3{0, 0, -distance} + at.position;
  transform().SetRotation(orbit_);
  transform().SetPosition(Clear(at.position + Vector3::Up(), lens, dt));
}

void CarCameras::FixedTo(const CameraPose& at) {
  const engine::Time& time = engine().time();
  if (mouseOrbitFixedCamera) {
    // A paused game skips this whole branch, so z and the filter keep their last values and the
    // picture does not roll while the device is moved.
    FollowMouse(time.deltaTime);
  } else if (time.timeScale != 0) {
    x = y = 0;
    if (cameraTilt) {
      const engine::Input* input = engine::Input::Current();
      const Vector3 current = input ? input->Acceleration() : Vector3{};
      // Each frame keeps nine tenths of the old value, which smooths a shaking hand; a steady
      // sideways 0.3 settles at a roll of -9.9 degrees.
      filtered_ = filtered_ * 0.9f + current * 0.1f;
      z = filtered_.x * -33;
    } else {
      z = 0;
    }
  }
  const Vector3 e = at.rotation.EulerAngles();
  const Quaternion wanted = Quaternion::Euler(e.x + pitchAngle + y + pitchSway_, e.y + yawAngle + x, e.z + z);
  engine::Transform& self = transform();
  // Eases in over the first second of the game only; in a race it takes the pose at once.
  self.SetRotation(placed_ ? Quaternion::Slerp(self.Rotation(), wanted, static_cast<float>(time.time)) : wanted);
  if (dampFixedCamera) {
    const Vector3 forward = at.rotation * Vector3::Forward(), up = at.rotation * Vector3::Up(),
                  right = at.rotation * Vector3::Right();
    self.SetPosition(at.position + Vector3::Up() * height - self.Forward() * distance -
                     (forward * movementSway_.z + up * movementSway_.y + right * movementSway_.x));
  } else {
    // Mouse look (x, y) joins the fixed pose too, so the fixed mode's mouse option works
    // without the sway; with it off both are 0.
    self.SetEulerAngles({e.x + pitchAngle + y, e.y + yawAngle + x, e.z + z});
    // Forward() is read from the rotation just set, so the position must come second. pitchSway_
    // plays no part in this branch.
    self.SetPosition(at.position + Vector3::Up() * height - self.Forward() * distance);
  }
}

void CarCameras::Map(const CameraPose& at) {
  engine::Transform& self = transform();
  // The map keeps its own height, pitch and roll; it takes them when the mode begins.
  if (!placed_) {
    self.SetPosition({at.position.x, at.position.y + mapHeight, at.position.z});
    mapPitch_ = 90;
    mapRoll_ = 0;
  }
  // Only x and z follow the car; the height set at the start stays. Begun over a car at y 2 it
  // stays at 72, even when the car climbs to 5.
  self.SetPosition({at.position.x, self.Position().y, at.position.z});
  self.SetRotation(Quaternion::Euler(mapPitch_, at.rotation.EulerAngles().y, mapRoll_));
}

void CarCameras::OnPhysicsStep() {
  if (!dampFixedCamera || mycamera != Cameras::FixedTo || !dynamics_) return;
  const float step = engine().time().deltaTime;
  if (step <= 0) return;
  // Taken in the car's own axes, so z is speeding up or braking and x is sideways, whatever way
  // the track runs.
  const Vector3 v = dynamics_->gameObject().transform().InverseTransformDirection(dynamics_->Velocity());
  if (!haveVelocity_) lastVelocity_ = v;
  haveVelocity_ = true;
  const Vector3 dv = v - lastVelocity_;
  lastVelocity_ = v;
  const Vector3 a = dv / step + Vector3{dynamics_->CentrifugalAcceleration(), 0, 0};
  const Vector3 sway = a * step * step * 2;
  movementSway_ = {std::clamp(sway.x, -0.01f, 0.01f), std::clamp(sway.y, -0.1f, 0.1f), std::clamp(sway.z, -0.2f, 0.2f)};
  // Speeding up tips the view up and braking tips it down. Braking at 10 m/s² with a 0.02 s step
  // gives a sway z of -0.008 and a pitch of 0.16 degrees; both sways at their limits would give 6,
  // so the result is held to 5.
  pitchSway_ = std::clamp(20 * movementSway_.y - 20 * movementSway_.z, -5.0f, 5.0f);
}

}  // namespace Race
