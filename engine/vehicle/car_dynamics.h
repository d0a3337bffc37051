#pragma once
// The simulated car: Bullet's raycast vehicle (four wheels, suspension, tyre friction)
// driven by a Drivetrain, with aerodynamic drag and downforce, input smoothing and
// driving aids (traction control, anti-lock brakes, stability control, speed-sensitive
// steering) applied on every physics step. Once per frame it polls the enabled
// controller of its current mode for the seven input values. It lives on the car's object beside a RigidBody (the
// chassis) and a Drivetrain; AssembleCar puts such a car together.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

class btRaycastVehicle;

namespace engine {
class Collider;
class GameObject;
class PhysicsWorld;
class RigidBody;
}  // namespace engine

namespace Kestrix::Car {

class CarController;
class Drivetrain;
class SurfaceRaycaster;

// A light, fast open-wheel car. Forces in newtons, lengths in metres, angles in radians.
struct CarSettings {
  float mass = 640.0f;
  engine::Vector3 bodyHalfExtents{0.8f, 0.32f, 2.2f};
  engine::Vector3 bodyOffset{0.0f, 0.15f, 0.0f};  // the body box's centre from the centre of mass
  engine::Vector3 inertia{900.0f, 1000.0f, 300.0f};  // kg·m² about pitch (x), yaw (y), roll (z)
  float wheelRadius = 0.33f;
  float frontAxle = 1.55f;   // forward of the centre of mass
  float rearAxle = -1.45f;
  float halfTrack = 0.78f;
  float connectionHeight = 0.16f;  // suspension mounts above the centre of mass
  float suspensionRestLength = 0.2f;
  float suspensionStiffness = 150.0f;  // per kilogram of car, as Bullet counts it
  float dampingCompression = 0.4f;     // fractions of a quarter car's critical damping
  float dampingRelaxation = 0.6f;
  float maxSuspensionTravel = 0.15f;
  float tyreGrip = 1.7f;
  float rollInfluence = 0.1f;
  float maxSteerAngle = 0.35f;
  float steerSpeedReference = 22.0f;  // m/s at which the steering aid halves the lock
  float maxBrakeForce = 16000.0f;
  float brakeBias = 0.6f;  // front share
  float handbrakeForce = 5000.0f;
  float dragArea = 0.95f;      // drag coefficient times frontal area, m²
  float downforceArea = 2.8f;  // lift coefficient times area, m²
  float airDensity = 1.225f;
  // Input smoothing: how fast each applied value may move, per second.
  float steerRate = 3.5f;
  float throttleRate = 6.0f;
  float brakeRate = 10.0f;
  // The automatic reverse: the brake held this long with the car at rest backs it up,
  // and no faster than this (m/s; 35 km/h). A driver who brakes to a stop and lets go
  // at once stays in a forward gear.
  float reverseDelay = 0.4f;
  float reverseTopSpeed = 9.7f;
  bool tractionControl = true;
  bool antiLockBrakes = true;
  bool stabilityControl = true;  // the brakes keep to the grip a bend leaves
  bool steeringAid = true;
};

// The largest front-wheel angle the steering aid allows at `speed` (m/s): the whole
// lock at a standstill, half of it at steerSpeedReference.
float SteerLimit(const CarSettings& settings, float speed);

class CarDynamics : public engine::Component {
 public:
  static constexpr int kWheels = 4;  // front left, front right, rear left, rear right

  explicit CarDynamics(CarSettings settings = {});
  ~CarDynamics() override;

  const CarSettings& Settings() const { return settings_; }

  // Enables the controller of `mode` ("ui", "fullUi", "axis", "mobile", "ai") and
  // disables the others. False, with a log, when the car has no controller of that mode.
  bool SetController(const std::string& mode);
  const std::string& ControllerMode() const { return mode_; }
  CarController* ActiveController() const;

  // Along the car's forward axis, m/s; negative backwards.
  float Speed() const;
  // The driven (rear) wheels' rim speed, m/s.
  float DrivenWheelSpeed() const { return drivenWheelSpeed_; }
  engine::Vector3 Velocity() const;
  // Sideways acceleration of the turn, m/s², positive while turning right.
  float CentrifugalAcceleration() const;
  int Gear() const;
  float Rpm() const;
  float MaxRpm() const;
  Drivetrain& drivetrain() const { return *drivetrain_; }
  engine::RigidBody& body() const { return *body_; }

  // The front wheels' angle now, and the largest the steering aid allows at `speed`.
  float SteerAngle() const { return steerAngle_; }
  float SteerLimit(float speed) const;
  int WheelsOnGround() const;
  // The angle of the car's travel from its nose, radians, positive when it travels to
  // the right of where it points (0 below 5 m/s).
  float Slip() const;
  // The surface under a wheel at the last step (nullptr in the air).
  const engine::Collider* WheelSurface(int wheel) const { return surfaces_[static_cast<std::size_t>(wheel)]; }
  // What the last poll returned.
  float RawThrottle() const { return raw_.throttle; }
  float RawBrake() const { return raw_.brake; }
  float RawSteer() const { return raw_.steer; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnPhysicsStep() override;
  void OnFrame() override;

 private:
  struct Inputs {
    float throttle = 0, brake = 0, steer = 0, handbrake = 0, clutch = 0;
  };
  void HoldWhenStopped(const Inputs& applied);
  std::optional<engine::Vector3> holdPosition_;  // where a stopped car is held

  bool Build();
  void Release();
  void ApplyDrive(float dt, const Inputs& applied);
  float BrakeShareInBend() const;

  CarSettings settings_;
  std::string mode_ = "ai";
  engine::RigidBody* body_ = nullptr;
  Drivetrain* drivetrain_ = nullptr;
  std::unique_ptr<SurfaceRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  // The world the vehicle acts in: the body may leave it first when the car is hidden.
  engine::PhysicsWorld* vehicleWorld_ = nullptr;
  Inputs raw_;
  Inputs smooth_;
  float steerAngle_ = 0;
  float drivenWheelSpeed_ = 0;
  float reverseTimer_ = 0;
  std::array<float, kWheels> tractionScale_{1, 1, 1, 1};
  std::array<float, kWheels> brakeScale_{1, 1, 1, 1};
  std::array<const engine::Collider*, kWheels> surfaces_{};
};

// Puts a car together on `car`: a child "Collider" (tagged "CarCollider") with the body
// box, a RigidBody, a Drivetrain, CarDynamics and an "ai" controller. The object's
// position is the car's centre of mass.
CarDynamics& AssembleCar(engine::GameObject& car, const CarSettings& settings = {});

}  // namespace Kestrix::Car
