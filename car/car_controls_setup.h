#pragma once
// The control half of the race interface: it builds the on-screen control set of the
// player's scheme, leaves exactly the matching car controller enabled and switches the
// car to that controller's mode. It does this when it is created and again whenever the
// options are applied with another scheme (the pause menu), so at most one set exists.
//
// A player on the keyboard and gamepad scheme who touches the screen has a touch screen
// after all: the race goes over to the touch scheme's buttons (the stored option stays).
//
// The race interface owns one of these; the options come in through a reader so that a
// test, the headless runner and the game's settings singleton can all supply them.
#include <functional>
#include <string>

#include "car/car_controls.h"
#include "car/control_set_templates.h"
#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "options/game_options.h"

namespace Kestrix::Car {
class Drivetrain;
}

namespace Race {

class CarControlsSetup : public engine::BaseBehaviour {
 public:
  using OptionsReader = std::function<const GameOptions&()>;
  // The dashboard's KERS input, handed the set's KERS button and the car's drivetrain.
  using KersBinding = std::function<void(engine::Button* kers, Kestrix::Car::Drivetrain* drivetrain)>;

  CarControlsSetup(engine::GameObject* car, OptionsReader options, ControlsTemplate tiltTemplate,
                   ControlsTemplate touchTemplate, KersBinding bindKers = {})
      : car(car), options_(std::move(options)), tiltTemplate(std::move(tiltTemplate)),
        touchTemplate(std::move(touchTemplate)), bindKers(std::move(bindKers)) {}

  // Replaces the current set with one for `scheme`. Throws std::invalid_argument
  // ("Unrecognized controls scheme") for a value that is no scheme, after the old set
  // is gone and every controller is off.
  CarControls& SetupCarControls(ControlsScheme scheme);
  CarControls& CreateTiltControls();
  CarControls& CreateTouchControls();
  CarControls& CreateKeyboardControls();
  // On the options' apply event: rebuilds the set when the scheme changed.
  void OnPauseMenuOptionsApply();

  // The options' scheme the set was built for.
  ControlsScheme CurrentScheme() const { return scheme_; }
  // What the player drives with now: the touch scheme once a touch took the keyboard's place.
  ControlsScheme SchemeInUse() const { return touchTakeover_ ? ControlsScheme::Touch : scheme_; }
  // The set in use, or nullptr.
  CarControls* Controls() const;

  engine::GameObject* car;  // the player's car, "Redirar"

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override { subscriptions_.Clear(); }
  std::vector<Dependency> Dependencies() const override { return {{"car", car != nullptr}}; }

 private:
  // Sets up `scheme`, or the default scheme when the stored value is no scheme: a race
  // without any controls cannot be driven.
  void SetupOrDefault(ControlsScheme scheme);
  void BindKers();
  void SwitchCar(const std::string& mode);

  OptionsReader options_;
  ControlsTemplate tiltTemplate;
  ControlsTemplate touchTemplate;
  KersBinding bindKers;
  ControlsScheme scheme_ = ControlsScheme::Tilt;
  TiltCarControls* tiltControls_ = nullptr;
  TouchCarControls* touchControls_ = nullptr;
  KeyboardCarControls* keyboardControls_ = nullptr;
  bool touchTakeover_ = false;
  engine::Subscriptions subscriptions_;
};

// The initializer's half: sets the tilt and the keyboard controller of the car named
// "Redirar" in `scene` to the multiplier of the options' sensitivity (0 to 1). False
// when there is no such car or it has neither controller.
bool ApplySteeringSensitivity(engine::Scene& scene, const GameOptions& options);

// The scheme the player of `scene` drives with, for the texts that name its controls:
// its set-up's, or the device's default scheme in a race without controls.
ControlsScheme SchemeInUse(const engine::Scene& scene);

}  // namespace Race
