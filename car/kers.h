#pragma once
// The KERS boost: while its input is held the engine gets extra maximum power and torque,
// until the race's boost time is spent. Nothing refills the store during a race; a new
// race scene (a restart too) makes a new store.
//
// The boost's input is one of two components on the same object, chosen once when the
// boost comes to life: the engine's named button "Kers" (keyboard and gamepad) or the
// on-screen KERS button of the control set.
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class Button;
class Image;
}  // namespace engine
namespace Kestrix::Car {
class Drivetrain;
}

namespace Race {

// Asked in this order every frame: down, held, up.
class KersInput {
 public:
  virtual ~KersInput() = default;
  virtual bool isKeyDown() = 0;
  virtual bool isKey() = 0;
  virtual bool isKeyUp() = 0;
};

// The engine's named input button "Kers".
class KersAxisInputBehaviour : public engine::Component, public KersInput {
 public:
  bool isKeyDown() override;
  bool isKey() override;
  bool isKeyUp() override;
};

// The on-screen KERS button. Its own latch makes one press exactly one down and one up,
// however long it is held, and keeps the three questions consistent within a frame.
// The named "Kers" button of a gamepad or keyboard holds it too, so the desktop player
// is not tied to the pointer or the key bound to the button.
class KersButtonInputBehaviour : public engine::Component, public KersInput {
 public:
  bool isKeyDown() override;
  bool isKey() override { return isPressed; }
  bool isKeyUp() override;

  engine::Button* kersButton = nullptr;  // set by the race interface; rebound on a scheme change
  bool isPressed = false;

 private:
  bool Held() const;
};

// The circular gauge: an image whose material draws an arc from "_Angle" over "_Length"
// (radians), coloured from `empty` to `full` by the store left.
class KersInterfaceBehaviour : public engine::Component {
 public:
  // Degrees with 3.14 for pi, as the gauge's material has always been fed.
  static float AngleToRadians(float angle) { return angle / 180.0f * 3.14f; }
  void SetAngle();
  void SetLength();
  void SetColor();

  engine::Image* image = nullptr;
  float startAtAngle = 225;  // degrees, counter-clockwise from the right
  float length = 270;        // degrees; the authored value is the full arc
  float relativeLength = 1;
  engine::Color full{0.25f, 0.85f, 1.0f, 1};
  engine::Color empty{0.9f, 0.2f, 0.15f, 1};

 protected:
  void OnCreate() override;
  void OnFrame() override;
};

class KersBehaviour : public engine::Component {
 public:
  enum class Controller { Axis = 0, Button = 1 };

  bool isBoosting() const { return boosting_; }
  bool isDepleted() const { return depleted >= capacity; }
  void AddBoost();
  void RemoveBoost();
  void UserInput();
  void UpdateInterfaceValues();

  KersInterfaceBehaviour* KersInterface = nullptr;
  float maximalLength = 0;
  Kestrix::Car::Drivetrain* car = nullptr;
  float addedPower = 60.0f;   // kW
  float addedTorque = 60.0f;  // N·m
  float capacity = 6.0f;      // seconds of game time per race
  float depleted = 0;
  Controller controller = Controller::Button;
  KersInput* input = nullptr;  // empty when the object carries no input of the expected name

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  bool boosting_ = false;
};

}  // namespace Race
