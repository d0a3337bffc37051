/*
 * Builds the on-screen control set of the chosen scheme and makes the matching controller the one
 * that drives the car. Each change takes the same path: SetupCarControls removes the old set and
 * disables the car's controllers, one Create method builds the new set, wires and enables its
 * controller and switches the car to it, and BindKers then passes on the new KERS button. It
 * starts from OnCreate, from the options' apply event, or from OnFrame when a touch arrives under
 * the keyboard scheme. Two free functions set the steering sensitivity and report the scheme in
 * use.
 */
#include "car/car_controls_setup.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "car/axis_car_controller.h"
#include "car/ui_car_controller.h"
#include "engine/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"

namespace Race {

namespace {

// Finds the car's controller of this type or adds one. An added one stays disabled until the
// caller has given it its buttons.
template <class Controller>
Controller& ControllerOn(engine::GameObject& car) {
  if (auto* existing = car.GetComponent<Controller>()) return *existing;
  // A car assembled without the scheme controllers (the autopilot's) gets them here.
  Controller& added = car.AddComponent<Controller>();
  added.SetEnabled(false);
  return added;
}

// Takes the pointer by reference and clears it, so Controls() cannot return a set that is on its
// way out, and a second call does nothing.
template <class Set>
void Remove(Set*& set) {
  if (!set) return;
  spdlog::info("Removing control set {}", set->gameObject().Name());
  // Hidden at once, so no finger or key can hold one of its buttons until it is gone.
  set->gameObject().SetActive(false);
  set->engine().Destroy(set->gameObject());
  set = nullptr;
}

}  // namespace

void CarControlsSetup::OnCreate() {
  if (!options_) return;
  const GameOptions& options = options_();
  SetupOrDefault(options.controlsScheme);
  subscriptions_.Add(options.OnOptionsApply(), [this] { OnPauseMenuOptionsApply(); });
}

// A stored scheme this game does not know (a newer version's, a damaged options file)
// would leave the race without controls, and the player unable to drive; the tilt
// controls (the arrow keys on the desktop) stand in and the log says why.
void CarControlsSetup::SetupOrDefault(ControlsScheme scheme) {
  // Keeps the scheme that was asked for, even when tilt stands in for it. Applying the options
  // again with the same unknown value then counts as no change and does not rebuild the set.
  scheme_ = scheme;
  try {
    // Only an unknown scheme is caught here. A template that builds no control set throws
    // std::logic_error, which passes through.
    SetupCarControls(scheme);
  } catch (const std::invalid_argument& e) {
    spdlog::error("{} ({}); using the tilt controls", e.what(), static_cast<int>(scheme));
    SetupCarControls(ControlsScheme::Tilt);
  }
  BindKers();
}

void CarControlsSetup::OnFrame() {
  if (scheme_ != ControlsScheme::Keyboard || touchTakeover_) return;
  const engine::Input* input = engine::Input::Current();
  if (!input || !input->TouchArrived()) return;
  spdlog::info("A touch arrived: the race goes over to the touch controls");
  // scheme_ stays Keyboard, so this flag is what stops a rebuild on every later touch. It also
  // means that applying unchanged options keeps the touch set; choosing another scheme clears the
  // flag.
  touchTakeover_ = true;
  SetupCarControls(ControlsScheme::Touch);
  BindKers();
}

CarControls& CarControlsSetup::SetupCarControls(ControlsScheme scheme) {
  Remove(touchControls_);
  Remove(tiltControls_);
  Remove(keyboardControls_);
  // All are switched off first, so the one enabled by the Create method is the only one driving,
  // even if the car came with others.
  if (car)
    for (auto* controller : car->GetComponents<Kestrix::Car::CarController>()) controller->SetEnabled(false);
  switch (scheme) {
    case ControlsScheme::Touch:
      return CreateTouchControls();
    case ControlsScheme::Tilt:
      return CreateTiltControls();
    case ControlsScheme::Keyboard:
      return CreateKeyboardControls();
  }
  // Reached only by a value outside the three schemes, such as a stored 7 cast to the enum. By now
  // the old set is gone, so the caller has to set up another.
  throw std::invalid_argument("Unrecognized controls scheme");
}

CarControls& CarControlsSetup::CreateTiltControls() {
  engine::GameObject& set = tiltTemplate(scene(), gameObject());
  set.SetActive(true);
  tiltControls_ = set.GetComponent<TiltCarControls>();
  if (!tiltControls_) throw std::logic_error("The tilt template built no TiltCarControls");
  if (car) {
    auto& controller = ControllerOn<UICarController>(*car);
    // The buttons go in before the controller is enabled, and the car is switched to its mode
    // last, when it is ready to be read.
    controller.brakeButton = tiltControls_->brakeButton;
    controller.throttleButton = tiltControls_->throttleButton;
    controller.SetEnabled(true);
    SwitchCar(controller.Mode());
  }
  return *tiltControls_;
}

CarControls& CarControlsSetup::CreateTouchControls() {
  engine::GameObject& set = touchTemplate(scene(), gameObject());
  set.SetActive(true);
  touchControls_ = set.GetComponent<TouchCarControls>();
  if (!touchControls_) throw std::logic_error("The touch template built no TouchCarControls");
  if (car) {
    auto& controller = ControllerOn<FullUICarController>(*car);
    controller.brakeButton = touchControls_->brakeButton;
    controller.throttleButton = touchControls_->throttleButton;
    controller.steerLeftButton = touchControls_->steerLeftButton;
    controller.steerRightButton = touchControls_->steerRightButton;
    controller.kersButton = touchControls_->kersButton;
    controller.SetEnabled(true);
    SwitchCar(controller.Mode());
  }
  return *touchControls_;
}

CarControls& CarControlsSetup::CreateKeyboardControls() {
  // No template is needed: a bare child stretched over its parent carries the component, which
  // reports no buttons.
  engine::GameObject& set = scene().CreateObject("KeyboardControls", &gameObject());
  set.AddComponent<engine::RectTransform>().Stretch();
  keyboardControls_ = &set.AddComponent<KeyboardCarControls>();
  if (car) {
    auto& controller = ControllerOn<AxisCarController>(*car);
    controller.SetEnabled(true);
    SwitchCar(controller.Mode());
  }
  return *keyboardControls_;
}

// Needs a car, which each caller has checked. A car without CarDynamics is left as it is.
void CarControlsSetup::SwitchCar(const std::string& mode) {
  if (auto* dynamics = car->GetComponent<Kestrix::Car::CarDynamics>()) dynamics->SetController(mode);
}

void CarControlsSetup::OnPauseMenuOptionsApply() {
  const ControlsScheme wanted = options_().controlsScheme;
  if (wanted == scheme_) return;
  // The KERS charge lives in the dashboard's KERS input, which only gets the new button.
  touchTakeover_ = false;
  SetupOrDefault(wanted);
}

// Has to run after every rebuild, because the button bound before belonged to the removed set.
// With the keyboard set the button passed is null, and the drivetrain is null when there is no car
// or it has none.
void CarControlsSetup::BindKers() {
  CarControls* controls = Controls();
  if (!bindKers || !controls) return;
  Kestrix::Car::Drivetrain* drivetrain = car ? car->GetComponentInParent<Kestrix::Car::Drivetrain>() : nullptr;
  bindKers(controls->getKersButton(), drivetrain);
}

CarControls* CarControlsSetup::Controls() const {
  // At most one of the three is set, since SetupCarControls removes them all before it creates
  // one; the result is null before the first setup.
  if (touchControls_) return touchControls_;
  if (keyboardControls_) return keyboardControls_;
  return tiltControls_;
}

bool ApplySteeringSensitivity(engine::Scene& scene, const GameOptions& options) {
  engine::GameObject* car = scene.Find("Redirar");
  auto* tilt = car ? car->GetComponent<UICarController>() : nullptr;
  auto* keys = car ? car->GetComponent<AxisCarController>() : nullptr;
  if (!tilt && !keys) return false;
  // A damaged options file must not leave the steering dead or wild.
  const float factor =
      std::isfinite(options.sensitivity) ? std::clamp(options.sensitivity, 0.0f, 1.0f) : Sensitivity::Half;
  // The finite test has to come before the clamp, because std::clamp hands a NaN back unchanged.
  // So 1.7 counts as 1 and -0.2 as 0, while NaN or an infinity becomes Half.
  if (tilt) tilt->SteerSensitivity = SteeringSensitivity::compute(factor);
  if (keys) keys->SteerSensitivity = SteeringSensitivity::compute(factor);
  return true;
}

ControlsScheme SchemeInUse(const engine::Scene& scene) {
  // The loop only serves to take the first setup found; a scene without one answers with the
  // default scheme.
  for (const CarControlsSetup* setup : scene.FindComponents<CarControlsSetup>(true)) return setup->SchemeInUse();
  return GameOptions::Defaults().controlsScheme;
}

}  // namespace Race
