#include "engine/vehicle/car_dynamics.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/drivetrain.h"

namespace Kestrix::Car {

using engine::Vector3;

// Wheels see static surfaces only (never the car itself or a trigger), and the car
// learns which collider each wheel stands on, for its grip and rolling drag.
class SurfaceRaycaster : public btVehicleRaycaster {
 public:
  explicit SurfaceRaycaster(btCollisionWorld& world) : world_(world) {}

  // Adds one entry to hits for each ray, null on a miss, so that entries stay lined up with the
  // wheels. Bullet takes a non-null return as ground contact.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    callback.m_collisionFilterGroup = engine::PhysicsWorld::kBodyGroup;
    callback.m_collisionFilterMask = engine::PhysicsWorld::kStaticGroup;
    world_.rayTest(from, to, callback);
    if (!callback.hasHit()) {
      hits.push_back(nullptr);
      return nullptr;
    }
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    result.m_distFraction = callback.m_closestHitFraction;
    hits.push_back(engine::PhysicsWorld::ColliderOf(callback.m_collisionObject));
    return const_cast<btCollisionObject*>(callback.m_collisionObject);
  }

  std::vector<const engine::Collider*> hits;  // in the vehicle's wheel order, since the last step

 private:
  btCollisionWorld& world_;
};

namespace {

// Steps by at most maxDelta and lands exactly on the target, so it cannot overshoot and swing
// around it.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// Rates at which an input may rise and fall; letting go is faster than pressing.
float Smooth(float current, float target, float rate, float dt) {
  // With a rate of 3 and dt 0.02, an input rises by at most 0.06 a step and falls by at most 0.12.
  const float r = target < current ? rate * 2.0f : rate;
  return MoveTowards(current, target, r * dt);
}

}  // namespace

CarDynamics::CarDynamics(CarSettings settings) : settings_(settings) {}

CarDynamics::~CarDynamics() { Release(); }

void CarDynamics::OnEnable() { Build(); }
void CarDynamics::OnDisable() { Release(); }

bool CarDynamics::Build() {
  if (vehicle_) return true;
  body_ = gameObject().GetComponent<engine::RigidBody>();
  drivetrain_ = gameObject().GetComponent<Drivetrain>();
  if (!body_ || !drivetrain_) {
    spdlog::error("CarDynamics on \"{}\" needs a RigidBody and a Drivetrain on its object", gameObject().Name());
    return false;
  }
  engine::PhysicsWorld* world = body_->World();
  if (!world || !body_->Body()) return false;
  raycaster_ = std::make_unique<SurfaceRaycaster>(world->Bullet());
  btRaycastVehicle::btVehicleTuning tuning;
  vehicle_ = std::make_unique<btRaycastVehicle>(tuning, body_->Body(), raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);
  const CarSettings& s = settings_;
  const float k = s.suspensionStiffness;
  for (int w = 0; w < kWheels; ++w) {
    const bool front = w < 2;
    const float x = (w % 2 == 0) ? -s.halfTrack : s.halfTrack;
    const btVector3 connection(x, s.connectionHeight, front ? s.frontAxle : s.rearAxle);
    btWheelInfo& wheel = vehicle_->addWheel(connection, {0, -1, 0}, {-1, 0, 0}, s.suspensionRestLength,
                                            s.wheelRadius, tuning, front);
    wheel.m_suspensionStiffness = k;
    // Bullet counts per kilogram of the whole car; a quarter car's critical damping is sqrt(k).
    wheel.m_wheelsDampingCompression = s.dampingCompression * std::sqrt(k);
    wheel.m_wheelsDampingRelaxation = s.dampingRelaxation * std::sqrt(k);
    wheel.m_frictionSlip = s.tyreGrip;
    wheel.m_rollInfluence = s.rollInfluence;
    wheel.m_maxSuspensionTravelCm = s.maxSuspensionTravel * 100.0f;
    wheel.m_maxSuspensionForce = s.mass * 9.81f * 2.5f;
  }
  world->Bullet().addAction(vehicle_.get());
  vehicleWorld_ = world;
  return true;
}

void CarDynamics::Release() {
  if (vehicle_ && vehicleWorld_) vehicleWorld_->Bullet().removeAction(vehicle_.get());
  vehicleWorld_ = nullptr;
  vehicle_.reset();
  raycaster_.reset();
}

bool CarDynamics::SetController(const std::string& mode) {
  mode_ = mode;
  bool found = false;
  for (CarController* c : gameObject().GetComponents<CarController>()) {
    // Only the first controller with this mode is enabled and the rest are switched off. If none
    // matches, all end up off and OnFrame clears the inputs.
    const bool match = !found && c->Mode() == mode;
    found = found || match;
    c->SetEnabled(match);
  }
  if (!found) spdlog::warn("Car \"{}\" has no controller for mode \"{}\"", gameObject().Name(), mode);
  return found;
}

CarController* CarDynamics::ActiveController() const {
  for (CarController* c : gameObject().GetComponents<CarController>())
    if (c->Enabled() && c->Mode() == mode_) return c;
  return nullptr;
}

void CarDynamics::OnFrame() {
  CarController* controller = ActiveController();
  if (!controller) {
    // Only the raw inputs drop to zero; the smoothed ones still ease off over the next physics
    // steps.
    raw_ = {};
    return;
  }
  bool startEngine = false;
  // Starts as the current gear, so a controller that leaves it alone asks for no shift.
  int targetGear = drivetrain_ ? drivetrain_->Gear() : Drivetrain::kNeutral;
  controller->GetInput(raw_.throttle, raw_.brake, raw_.steer, raw_.handbrake, raw_.clutch, startEngine, targetGear);
  raw_.throttle = std::clamp(raw_.throttle, 0.0f, 1.0f);
  raw_.brake = std::clamp(raw_.brake, 0.0f, 1.0f);
  raw_.steer = std::clamp(raw_.steer, -1.0f, 1.0f);
  raw_.handbrake = std::clamp(raw_.handbrake, 0.0f, 1.0f);
  raw_.clutch = std::clamp(raw_.clutch, 0.0f, 1.0f);
  if (!drivetrain_) return;
  if (startEngine) drivetrain_->StartEngine();
  if (targetGear != drivetrain_->Gear()) drivetrain_->Shift(targetGear);
}

float SteerLimit(const CarSettings& settings, float speed) {
  if (!settings.steeringAid) return settings.maxSteerAngle;
  const float r = speed / std::max(settings.steerSpeedReference, 1.0f);
  return settings.maxSteerAngle / (1.0f + r * r);
}

float CarDynamics::SteerLimit(float speed) const { return Kestrix::Car::SteerLimit(settings_, speed); }

void CarDynamics::OnPhysicsStep() {
  if (!vehicle_ && !Build()) return;
  const float dt = engine().time().fixedDeltaTime;
  const CarSettings& s = settings_;

  // What the rays and the tyres found in the last step.
  if (raycaster_->hits.size() >= kWheels)
    std::copy_n(raycaster_->hits.end() - kWheels, kWheels, surfaces_.begin());
  raycaster_->hits.clear();
  float rim = 0;
  for (int w = 0; w < kWheels; ++w) {
    const btWheelInfo& wheel = vehicle_->getWheelInfo(w);
    auto& traction = tractionScale_[static_cast<std::size_t>(w)];
    auto& braking = brakeScale_[static_cast<std::size_t>(w)];
    if (wheel.m_raycastInfo.m_isInContact && wheel.m_skidInfo < 0.98f) {
      traction = std::max(0.4f, traction * 0.85f);
      braking = std::max(0.4f, braking * 0.85f);
    } else {
      traction = std::min(1.0f, traction + 0.03f);
      braking = std::min(1.0f, braking + 0.03f);
    }
    if (w >= 2) rim += wheel.m_deltaRotation / dt * wheel.m_wheelsRadius * 0.5f;
  }
  drivenWheelSpeed_ = rim;

  smooth_.steer = MoveTowards(smooth_.steer, raw_.steer, s.steerRate * dt);
  smooth_.throttle = Smooth(smooth_.throttle, raw_.throttle, s.throttleRate, dt);
  smooth_.brake = Smooth(smooth_.brake, raw_.brake, s.brakeRate, dt);
  smooth_.handbrake = Smooth(smooth_.handbrake, raw_.handbrake, s.brakeRate, dt);
  smooth_.clutch = Smooth(smooth_.clutch, raw_.clutch, s.brakeRate, dt);

  Inputs applied = smooth_;
  const float speed = Speed();
  if (drivetrain_->automaticReverse) {
    const int gear = drivetrain_->Gear();
    if (gear != Drivetrain::kReverse && speed < 0.5f && applied.brake > 0.5f && applied.throttle < 0.05f) {
      reverseTimer_ += dt;
      if (reverseTimer_ >= s.reverseDelay) drivetrain_->Shift(Drivetrain::kReverse);
    } else {
      reverseTimer_ = 0;
    }
    if (drivetrain_->Gear() == Drivetrain::kReverse) {
      if (applied.throttle > 0.05f && speed > -0.5f)
        drivetrain_->Shift(Drivetrain::kFirst);
      else
        std::swap(applied.throttle, applied.brake);  // the brake pedal backs the car up
    }
  }
  if (drivetrain_->Gear() == Drivetrain::kReverse) {
    // The reverse limiter eases the throttle off over the last metre per second.
    applied.throttle *= std::clamp(s.reverseTopSpeed + speed, 0.0f, 1.0f);
  }
  ApplyDrive(dt, applied);

  steerAngle_ = std::clamp(applied.steer * s.maxSteerAngle, -SteerLimit(std::abs(speed)), SteerLimit(std::abs(speed)));
  vehicle_->setSteeringValue(steerAngle_, 0);
  vehicle_->setSteeringValue(steerAngle_, 1);

  // Air: drag against the motion, downforce along the car's down axis.
  const Vector3 v = Velocity();
  const float q = 0.5f * s.airDensity * v.SqrMagnitude();
  const Vector3 up = transform().Up();
  Vector3 force = v.Normalized() * (-q * s.dragArea) - up * (q * s.downforceArea);
  // Run-off surfaces slow the wheels that stand on them.
  float surfaceDrag = 0;
  for (const engine::Collider* surface : surfaces_)
    if (surface) surfaceDrag += surface->Settings().rollingDrag * s.mass / kWheels;
  if (v.Magnitude() > 0.5f) force -= v.Normalized() * surfaceDrag;
  body_->AddForce(force);

  if (CarController* c = ActiveController()) {
    c->throttle = applied.throttle;
    c->brake = applied.brake;
    c->steering = smooth_.steer;
    c->handbrake = applied.handbrake;
    c->clutch = applied.clutch;
  }
}

void CarDynamics::ApplyDrive(float dt, const Inputs& applied) {
  const CarSettings& s = settings_;
  const float drive = drivetrain_->Step(dt, applied.throttle, applied.clutch, drivenWheelSpeed_, s.wheelRadius);
  const bool braking = applied.brake > 0.02f;
  const float bendShare = s.stabilityControl ? BrakeShareInBend() : 1.0f;
  const bool tailOut = s.stabilityControl && std::abs(Slip()) > 0.07f;  // 4 degrees
  for (int w = 0; w < kWheels; ++w) {
    const btWheelInfo& wheel = vehicle_->getWheelInfo(w);
    const bool front = w < 2;
    const auto i = static_cast<std::size_t>(w);
    const float surfaceGrip = surfaces_[i] ? surfaces_[i]->Settings().grip : 1.0f;
    vehicle_->getWheelInfo(w).m_frictionSlip = s.tyreGrip * surfaceGrip;
    const float load = wheel.m_raycastInfo.m_isInContact ? wheel.m_wheelsSuspensionForce : 0.0f;
    // Bullet weighs a tyre's driving force at half in its friction circle.
    const float limit = 2.0f * s.tyreGrip * surfaceGrip * load * 0.92f;
    float engineForce = 0;
    if (!front && !braking && applied.handbrake < 0.1f) {
      engineForce = drive * 0.5f;
      if (s.tractionControl) {
        const float cap = limit * tractionScale_[i];
        engineForce = std::clamp(engineForce, -cap, cap);
      }
    }
    float brake = applied.brake * s.maxBrakeForce * (front ? s.brakeBias : 1.0f - s.brakeBias) * 0.5f;
    if (s.antiLockBrakes) brake = std::min(brake, limit * brakeScale_[i]);
    brake *= bendShare;
    if (!front && tailOut) brake = 0;
    if (!front) brake += applied.handbrake * s.handbrakeForce * 0.5f;
    vehicle_->applyEngineForce(engineForce, w);
    vehicle_->setBrake(brake * dt, w);
  }
  HoldWhenStopped(applied);
}

float CarDynamics::Slip() const {
  const Vector3 v = Velocity();
  const Vector3 flat{v.x, 0, v.z};
  if (flat.Magnitude() < 5) return 0;
  const Vector3 forward = transform().Forward();
  const Vector3 nose = Vector3{forward.x, 0, forward.z}.Normalized();
  const Vector3 right{nose.z, 0, -nose.x};
  return std::atan2(flat.Dot(right), flat.Dot(nose));
}

float CarDynamics::BrakeShareInBend() const {
  // A tyre has one grip for braking and turning together. Braked to its limit in a bend,
  // it has none left to turn with, and the rear ones let go first: braking into a bend,
  // or in it, spun the car. So the brakes keep to the grip the bend leaves (the car turns
  // on, braking less), and the rear ones let go once the tail has stepped out.
  const CarSettings& s = settings_;
  const Vector3 v = Velocity();
  const float downforce = 0.5f * s.airDensity * v.SqrMagnitude() * s.downforceArea / s.mass;
  const float grip = s.tyreGrip * (9.81f + downforce);
  const float used = std::min(1.0f, std::abs(CentrifugalAcceleration()) / grip);
  return std::sqrt(1.0f - used * used);
}

void CarDynamics::HoldWhenStopped(const Inputs& applied) {
  // The raycast tyres let a stopped car creep across a slope or a camber, brakes on or
  // not, and on a grid that creep alone would count as a false start. So a car that has
  // stopped stays where it stopped until its driver opens the throttle, whoever the
  // driver is and whatever else it holds; the suspension still settles up and down.
  // (Backing up counts as throttle: in reverse the brake pedal is the throttle.)
  btRigidBody* body = body_ ? body_->Body() : nullptr;
  const bool holding = applied.throttle < 0.05f && WheelsOnGround() == kWheels;
  // Speed matters only for starting the hold. Once a position is held, a shove does not release
  // it; throttle or a wheel leaving the ground does.
  if (!body || !holding || (!holdPosition_ && Velocity().Magnitude() > 0.3f)) {
    holdPosition_.reset();
    return;
  }
  btTransform pose = body->getWorldTransform();
  if (!holdPosition_) holdPosition_ = Vector3{pose.getOrigin().x(), pose.getOrigin().y(), pose.getOrigin().z()};
  // Height comes from the current pose, so only x and z are pinned.
  pose.setOrigin(btVector3(holdPosition_->x, pose.getOrigin().y(), holdPosition_->z));
  body->setWorldTransform(pose);
  const btVector3 v = body->getLinearVelocity();
  body->setLinearVelocity(btVector3(0, v.y(), 0));
  // Clearing all spin keeps the held car from turning on the spot.
  body->setAngularVelocity(btVector3(0, 0, 0));
}

// Signed along the car's nose, so it is negative when backing up.
float CarDynamics::Speed() const { return Velocity().Dot(transform().Forward()); }
Vector3 CarDynamics::Velocity() const { return body_ ? body_->Velocity() : Vector3{}; }

float CarDynamics::CentrifugalAcceleration() const {
  // Forward speed times yaw rate: 20 m/s at 0.5 rad/s gives 10 m/s².
  return body_ ? Speed() * body_->AngularVelocity().Dot(transform().Up()) : 0.0f;
}

int CarDynamics::Gear() const { return drivetrain_ ? drivetrain_->Gear() : Drivetrain::kNeutral; }
float CarDynamics::Rpm() const { return drivetrain_ ? drivetrain_->Rpm() : 0.0f; }
float CarDynamics::MaxRpm() const { return drivetrain_ ? drivetrain_->MaxRpm() : 0.0f; }

int CarDynamics::WheelsOnGround() const {
  // Without a vehicle no wheel counts as grounded.
  if (!vehicle_) return 0;
  int n = 0;
  for (int w = 0; w < kWheels; ++w) n += vehicle_->getWheelInfo(w).m_raycastInfo.m_isInContact ? 1 : 0;
  return n;
}

CarDynamics& AssembleCar(engine::GameObject& car, const CarSettings& settings) {
  engine::GameObject& collider = car.scene().CreateObject("Collider", &car);
  collider.SetTag("CarCollider");
  collider.transform().SetLocalPosition({});
  collider.AddComponent<engine::Collider>(engine::ColliderShape::Box(settings.bodyHalfExtents, settings.bodyOffset),
                                          engine::ColliderSettings{.material = "", .isTrigger = false, .friction = 0.4f});
  engine::RigidBodySettings body;
  body.angularDamping = 0.1f;
  // A box of the body's size puts too little mass far out: a real car rolls more slowly.
  body.inertiaOverride = settings.inertia;
  car.AddComponent<engine::RigidBody>(settings.mass, body);
  car.AddComponent<Drivetrain>();
  // Comes after the body and the drivetrain, because Build looks both up on this object.
  auto& dynamics = car.AddComponent<CarDynamics>(settings);
  // It has no driver yet, so it answers with zero inputs and the current gear until SetDriver is
  // called.
  car.AddComponent<AICarController>();
  return dynamics;
}

}  // namespace Kestrix::Car
