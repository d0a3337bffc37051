#pragma once
// The on-screen control set of one control scheme. The tilt set has throttle, brake and
// KERS; the touch set adds two steering buttons; the keyboard and gamepad's set has no
// button at all. The sets are built from templates (control_set_templates.h) and wired
// to the car by CarControlsSetup.
#include "engine/base_behaviour.h"

namespace engine {
class Button;
}

namespace Race {

// Not a component itself, so a caller can bind the shared buttons without knowing the scheme; for
// the steering pair it has to cast to TouchCarControls.
class CarControls {
 public:
  virtual ~CarControls() = default;
  virtual engine::Button* getKersButton() const = 0;
  virtual engine::Button* getBrakeButton() const = 0;
  virtual engine::Button* getThrottleButton() const = 0;
};

class TiltCarControls : public engine::BaseBehaviour, public CarControls {
 public:
  TiltCarControls(engine::Button* kers, engine::Button* brake, engine::Button* throttle)
      : kersButton(kers), brakeButton(brake), throttleButton(throttle) {}

  engine::Button* getKersButton() const override { return kersButton; }
  engine::Button* getBrakeButton() const override { return brakeButton; }
  engine::Button* getThrottleButton() const override { return throttleButton; }

  // Not owned here: the templates put the buttons on child objects of the set, so these pointers
  // are good only while those objects exist.
  engine::Button* kersButton;
  engine::Button* brakeButton;
  engine::Button* throttleButton;

 protected:
  std::vector<Dependency> Dependencies() const override {
    return {{"kersButton", kersButton != nullptr},
            {"brakeButton", brakeButton != nullptr},
            {"throttleButton", throttleButton != nullptr}};
  }
};

class TouchCarControls : public engine::BaseBehaviour, public CarControls {
 public:
  // All five parameters have the same type, so arguments in the wrong order still compile; the
  // order is KERS, brake, throttle, left, right.
  TouchCarControls(engine::Button* kers, engine::Button* brake, engine::Button* throttle, engine::Button* steerLeft,
                   engine::Button* steerRight)
      : kersButton(kers), brakeButton(brake), throttleButton(throttle), steerLeftButton(steerLeft),
        steerRightButton(steerRight) {}

  engine::Button* getKersButton() const override { return kersButton; }
  engine::Button* getBrakeButton() const override { return brakeButton; }
  engine::Button* getThrottleButton() const override { return throttleButton; }
  engine::Button* getSteerLeftButton() const { return steerLeftButton; }
  engine::Button* getSteerRightButton() const { return steerRightButton; }

  engine::Button* kersButton;
  engine::Button* brakeButton;
  engine::Button* throttleButton;
  engine::Button* steerLeftButton;
  engine::Button* steerRightButton;

 protected:
  std::vector<Dependency> Dependencies() const override {
    // Pairs each button's name with whether it was supplied, the steering pair included.
    return {{"kersButton", kersButton != nullptr},
            {"brakeButton", brakeButton != nullptr},
            {"throttleButton", throttleButton != nullptr},
            {"steerLeftButton", steerLeftButton != nullptr},
            {"steerRightButton", steerRightButton != nullptr}};
  }
};

// The keyboard and gamepad drive through the input's named axes and buttons (KERS is
// "Kers"), so nothing covers the road.
class KeyboardCarControls : public engine::BaseBehaviour, public CarControls {
 public:
  engine::Button* getKersButton() const override { return nullptr; }
  engine::Button* getBrakeButton() const override { return nullptr; }
  engine::Button* getThrottleButton() const override { return nullptr; }
};

}  // namespace Race
