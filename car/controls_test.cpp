/*
 * Drives the car's controllers with scripted input and checks what they report and what reaches
 * the car. Most cases share a fixture that assembles a car in a physics scene and, on request, the
 * race interface with its control set-up. A test changes the options or the script, runs a frame
 * so that the input takes the change in, then either polls a controller directly or reads the raw
 * values of the car dynamics. The last case needs no car: it covers the debug panel's camera and
 * scene switching against a temporary settings directory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "car/axis_car_controller.h"
#include "car/car_controls_setup.h"
#include "car/debug_controls.h"
#include "car/mobile_car_controller.h"
#include "car/ui_car_controller.h"
#include "car/ui_item_controller.h"
#include "engine/engine.h"
#include "engine/test_support.h"
#include "engine/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "progress/game_settings.h"

namespace Race {
namespace {

using engine::Key;

// The starting values differ from a controller at rest, so a pedal or flag that GetInput left
// unwritten fails a check for 0 or false.
struct Inputs {
  float throttle = -1, brake = -1, steer = -1, handbrake = -1, clutch = -1;
  bool startEngine = true;
  int gear = -1;
};

// Asks the controller itself, without the car dynamics in between. Tests poll several times in one
// frame, so a controller must give the same answer each time.
Inputs Poll(Kestrix::Car::CarController& controller) {
  Inputs in;
  controller.GetInput(in.throttle, in.brake, in.steer, in.handbrake, in.clutch, in.startEngine, in.gear);
  return in;
}

// A race scene's car on flat ground, and the race interface with the control set-up.
struct ControlsFixture : ::testing::Test {
  ControlsFixture() {
    auto owned = std::make_unique<engine::ScriptedInput>();
    // The raw pointer is taken before ownership moves into the Input, so that tests can go on
    // scripting the source.
    script = owned.get();
    input = std::make_unique<engine::Input>(engine, std::move(owned));
    scene.SetPhysics(std::make_unique<engine::PhysicsWorld>());
    // Two triangles over four corners: a flat square of 100 by 100 units at height 0, centred
    // under the car.
    scene.CreateObject("Ground").AddComponent<engine::Collider>(
        engine::ColliderShape::Mesh({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}, {0, 2, 1, 0, 3, 2}));
    car = &scene.CreateObject("Redirar");
    car->transform().SetPosition({0, 0.36f, 0});
    dynamics = &Kestrix::Car::AssembleCar(*car);
    options.controlsScheme = ControlsScheme::Tilt;  // the phone's scheme, unless a case says otherwise
  }

  // The set-up reads the options when it is created, so a test must choose its scheme before this
  // call. The reader returns the fixture's own record by reference, so later changes are seen too.
  // By default the pads have no keys.
  CarControlsSetup& CreateInterface(DesktopControlsSettings keys = {}) {
    interface = &scene.CreateObject("RaceInterface");
    interface->AddComponent<engine::Canvas>();
    interface->AddComponent<engine::RectTransform>();
    return interface->AddComponent<CarControlsSetup>(
        car, [this]() -> const GameOptions& { return options; }, TiltControlsTemplate(keys),
        TouchControlsTemplate(keys), [this](engine::Button* kers, Kestrix::Car::Drivetrain* drivetrain) {
          // Every binding is recorded, so a test can tell a rebind from a set left alone and see
          // which button came last.
          boundKers.push_back(kers);
          boundDrivetrain = drivetrain;
        });
  }

  // Returns whatever is enabled rather than a single controller, so a second one left on by
  // mistake would be noticed.
  std::vector<Kestrix::Car::CarController*> EnabledControllers() const {
    std::vector<Kestrix::Car::CarController*> out;
    for (auto* c : car->GetComponents<Kestrix::Car::CarController>())
      if (c->Enabled()) out.push_back(c);
    return out;
  }

  // Made first and gone last, as the settings singleton's record outlives the scene.
  GameOptions options = GameOptions::Defaults();
  // Members are destroyed in reverse order, so the input, which was built on this engine, goes
  // before it.
  engine::Engine engine;
  engine::Scene& scene = engine.ActiveScene();
  engine::ScriptedInput* script;
  std::unique_ptr<engine::Input> input;
  engine::GameObject* car;
  Kestrix::Car::CarDynamics* dynamics;
  engine::GameObject* interface = nullptr;
  std::vector<engine::Button*> boundKers;
  Kestrix::Car::Drivetrain* boundDrivetrain = nullptr;
};

TEST_F(ControlsFixture, TiltSteersBySidewaysAccelerationTimesTheSensitivity) {
  CarControlsSetup& setup = CreateInterface();
  auto* tilt = car->GetComponent<UICarController>();
  ASSERT_NE(tilt, nullptr);
  EXPECT_EQ(setup.CurrentScheme(), ControlsScheme::Tilt);
  struct Case {
    float option, g, steer;
  };
  // The cases imply multipliers of 1, 2 and 3 for options 0, 0.5 and 1, with the result limited to
  // -1 to 1. At option 0.5, 0.25 g gives 0.5 and 0.8 g would give 1.6, cut to 1; at option 1, -0.4
  // g would give -1.2, cut to -1.
  for (Case c : {Case{0.5f, 0.25f, 0.5f}, Case{0.5f, 0.8f, 1.0f}, Case{0.5f, -0.8f, -1.0f}, Case{0.0f, 0.25f, 0.25f},
                 Case{1.0f, 0.25f, 0.75f}, Case{1.0f, -0.4f, -1.0f}}) {
    options.sensitivity = c.option;
    // Finds the car by its name in the scene, and must be called again after each change, since
    // altering the option alone does not reach the controller.
    ASSERT_TRUE(ApplySteeringSensitivity(scene, options));
    script->SetAcceleration({c.g, 0, -0.9f});
    // The new acceleration reaches the controller through the input, which takes it in during a
    // frame.
    engine.Frame(0.02f);
    const Inputs in = Poll(*tilt);
    EXPECT_FLOAT_EQ(in.steer, c.steer) << "option " << c.option << ", " << c.g << " g";
    EXPECT_EQ(in.clutch, 0);
    EXPECT_FALSE(in.startEngine);
    // Reporting the current gear means that no shift is asked for.
    EXPECT_EQ(in.gear, dynamics->Gear());
  }
  // A damaged option value falls back to the middle multiplier instead of a dead wheel.
  options.sensitivity = std::numeric_limits<float>::quiet_NaN();
  // NaN makes every ordered comparison false, so limits tested with < and > alone can let it
  // through.
  ApplySteeringSensitivity(scene, options);
  EXPECT_FLOAT_EQ(tilt->SteerSensitivity, SteeringSensitivity::half);
}

TEST_F(ControlsFixture, TiltPedalsFollowTheirButtonsAndKersAloneDoesNotDrive) {
  CarControls* controls = CreateInterface().Controls();
  ASSERT_NE(controls, nullptr);
  auto& tilt = *car->GetComponent<UICarController>();
  EXPECT_EQ(Poll(tilt).throttle, 0);

  // KERS held by itself must leave the tilt throttle shut, unlike in the touch scheme, where it
  // opens it.
  controls->getKersButton()->PointerDown();
  EXPECT_EQ(Poll(tilt).throttle, 0);
  controls->getThrottleButton()->PointerDown();
  controls->getBrakeButton()->PointerDown();  // two fingers at once
  Inputs in = Poll(tilt);
  EXPECT_EQ(in.throttle, 1);
  EXPECT_EQ(in.brake, 1);
  controls->getBrakeButton()->PointerUp(true);
  // Each pedal follows its own button: letting go of the brake leaves the throttle held.
  EXPECT_EQ(Poll(tilt).brake, 0);
  EXPECT_EQ(Poll(tilt).throttle, 1);

  // Hidden while held: it reads as released, and stays so when shown again, since the
  // finger's pointer-up went nowhere.
  engine::GameObject& throttle = controls->getThrottleButton()->gameObject();
  throttle.SetActive(false);
  EXPECT_EQ(Poll(tilt).throttle, 0);
  throttle.SetActive(true);
  EXPECT_EQ(Poll(tilt).throttle, 0);
}

TEST_F(ControlsFixture, TouchSteersAtFullLockWithLeftWinningAndKersOpensTheThrottle) {
  options.controlsScheme = ControlsScheme::Touch;
  // The cast both gives access to the steering buttons and proves that the touch set was built.
  auto* controls = dynamic_cast<TouchCarControls*>(CreateInterface().Controls());
  ASSERT_NE(controls, nullptr);
  auto& touch = *car->GetComponent<FullUICarController>();
  EXPECT_EQ(Poll(touch).steer, 0);
  controls->getSteerRightButton()->PointerDown();
  EXPECT_EQ(Poll(touch).steer, 1);
  // With both held the answer is -1, not 0: left wins instead of the two cancelling out. Releasing
  // right then changes nothing.
  controls->getSteerLeftButton()->PointerDown();
  EXPECT_EQ(Poll(touch).steer, -1);
  controls->getSteerRightButton()->PointerUp(true);
  EXPECT_EQ(Poll(touch).steer, -1);

  EXPECT_EQ(Poll(touch).throttle, 0);
  // Only KERS is down here, so the full throttle below comes from it alone.
  controls->getKersButton()->PointerDown();
  Inputs in = Poll(touch);
  EXPECT_EQ(in.throttle, 1);
  EXPECT_EQ(in.brake, 0);
  EXPECT_EQ(in.handbrake, 0);
}

TEST_F(ControlsFixture, SwitchingTheSchemeInThePauseMenuReplacesTheSetAndTheController) {
  CarControlsSetup& setup = CreateInterface();
  // The car's mode and the enabled controller are separate pieces of state that have to agree, so
  // both are checked before and after the switch.
  ASSERT_EQ(dynamics->ControllerMode(), "ui");
  EXPECT_THAT(EnabledControllers(), ::testing::ElementsAre(car->GetComponent<UICarController>()));
  ASSERT_EQ(boundKers.size(), 1u);
  EXPECT_EQ(boundKers[0], setup.Controls()->getKersButton());
  EXPECT_EQ(boundDrivetrain, &dynamics->drivetrain());

  // Applied without a change: the same set stays and nothing is rebound.
  CarControls* tiltSet = setup.Controls();
  // Comparing the set's address shows that it was kept, where a rebuilt set of the same kind would
  // pass a check of the type.
  options.OnOptionsApply().Invoke();
  EXPECT_EQ(setup.Controls(), tiltSet);
  EXPECT_EQ(boundKers.size(), 1u);

  options.controlsScheme = ControlsScheme::Touch;
  options.OnOptionsApply().Invoke();
  // The frame lets the old set's removal finish before the children are looked up and counted.
  engine.Frame(0.02f);
  EXPECT_EQ(interface->FindChild("TiltControls"), nullptr);
  engine::GameObject* touchSet = interface->FindChild("TouchControls");
  ASSERT_NE(touchSet, nullptr);
  EXPECT_TRUE(touchSet->ActiveInHierarchy());
  // One child in all: the new set has replaced the old one and was not added beside it.
  EXPECT_EQ(interface->ChildCount(), 1u);
  EXPECT_EQ(setup.CurrentScheme(), ControlsScheme::Touch);
  EXPECT_EQ(dynamics->ControllerMode(), "fullUi");
  EXPECT_THAT(EnabledControllers(), ::testing::ElementsAre(car->GetComponent<FullUICarController>()));
  ASSERT_EQ(boundKers.size(), 2u);
  // The KERS input must follow to the new button, as the first one belonged to the set that was
  // replaced.
  EXPECT_EQ(boundKers[1], touchSet->GetComponent<TouchCarControls>()->getKersButton());

  // The car now answers to the new set's buttons.
  touchSet->GetComponent<TouchCarControls>()->getThrottleButton()->PointerDown();
  engine.Frame(0.02f);
  // Read from the dynamics and not by polling, so it covers the whole path from the button through
  // the controller to the car.
  EXPECT_EQ(dynamics->RawThrottle(), 1);
}

TEST_F(ControlsFixture, AnUnknownSchemeThrowsAndAStoredOneFallsBackToTilt) {
  // A number outside the enum stands for a damaged stored option. On creation it must still give a
  // car that can be driven.
  options.controlsScheme = static_cast<ControlsScheme>(7);
  CarControlsSetup& setup = CreateInterface();
  EXPECT_NE(dynamic_cast<TiltCarControls*>(setup.Controls()), nullptr);
  EXPECT_EQ(dynamics->ControllerMode(), "ui");

  try {
    // Asked for directly, an unknown scheme is the caller's error and throws, with no fallback.
    setup.SetupCarControls(static_cast<ControlsScheme>(9));
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Unrecognized controls scheme");
  }
  // The old set is taken down before the scheme is examined, so after the throw the car has no
  // controls at all.
  EXPECT_EQ(setup.Controls(), nullptr);
  EXPECT_THAT(EnabledControllers(), ::testing::IsEmpty());
}

TEST_F(ControlsFixture, BoundKeysAndTheMouseHoldTheOnScreenButtons) {
  // Takes the desktop's own bindings; the steps below rely on both the up arrow and W being bound
  // to the throttle.
  CarControlsSetup& setup = CreateInterface(DesktopControlsSettings::Load());
  engine.Frame(0.02f);
  EXPECT_EQ(dynamics->RawThrottle(), 0);
  script->PressKey(Key::UpArrow);
  engine.Frame(0.02f);  // the car sees the key in the frame it goes down
  EXPECT_EQ(dynamics->RawThrottle(), 1);
  EXPECT_EQ(setup.Controls()->getThrottleButton()->State(), engine::SelectionState::Pressed);
  script->PressKey(Key::W);
  // W goes down before the arrow comes up, so the button is never without a key. It must stay
  // pressed until the last of its keys is released.
  script->ReleaseKey(Key::UpArrow);
  engine.Frame(0.02f);
  EXPECT_EQ(dynamics->RawThrottle(), 1);  // still one key of the two held
  script->ReleaseKey(Key::W);
  engine.Frame(0.02f);
  EXPECT_EQ(dynamics->RawThrottle(), 0);

  // Unseen until a touch screen shows itself, the pads let the pointer through to the road.
  engine::Button* brake = setup.Controls()->getBrakeButton();
  // The point is worked out from the pad's rectangle, so the test survives a change of layout.
  const engine::Vector2 onBrake = brake->gameObject().GetComponent<engine::RectTransform>()->ScreenRect().Center();
  // The same pads that have just answered their keys are invisible to the pointer.
  EXPECT_EQ(engine::UiRaycast(engine, onBrake).selectable, nullptr);
  EXPECT_FLOAT_EQ(brake->gameObject().GetComponent<engine::Image>()->DisplayedColor().a, 0.0f);
  // The touch lands away from the pads, so they appear because a touch was seen, not because one
  // was pressed.
  script->TouchAt(3, {640, 400});
  engine.Frame(0.02f);
  script->Lift(3);
  engine.Frame(0.02f);
  // Checked after the finger has lifted: the pads stay in sight.
  EXPECT_GT(brake->gameObject().GetComponent<engine::Image>()->DisplayedColor().a, 0.0f);

  // Then the pointer presses whatever it hits, the way the window routes it.
  engine::Selectable* hit = engine::UiRaycast(engine, onBrake).selectable;
  ASSERT_EQ(hit, brake);
  hit->PointerDown();
  engine.Frame(0.02f);
  EXPECT_EQ(dynamics->RawBrake(), 1);
  hit->PointerUp(true);
  engine.Frame(0.02f);
  EXPECT_EQ(dynamics->RawBrake(), 0);
}

// The desktop's scheme: the car answers the keyboard's named axes and buttons, nothing
// covers the road, and a touch on the screen brings the touch scheme's buttons for the
// rest of the race while the stored option stays the keyboard.
TEST_F(ControlsFixture, TheKeyboardSchemeDrivesByKeysWithNoButtonsUntilATouchArrives) {
  options.controlsScheme = ControlsScheme::Keyboard;
  CarControlsSetup& setup = CreateInterface();
  ASSERT_NE(dynamic_cast<KeyboardCarControls*>(setup.Controls()), nullptr);
  EXPECT_EQ(dynamics->ControllerMode(), "axis");
  EXPECT_THAT(EnabledControllers(), ::testing::ElementsAre(car->GetComponent<AxisCarController>()));
  // This scheme has a control set like the others, but with no buttons in it.
  EXPECT_TRUE(interface->GetComponentsInChildren<engine::Button>(true).empty());
  ASSERT_EQ(boundKers.size(), 1u);
  EXPECT_EQ(boundKers[0], nullptr) << "KERS is the named button";
  script->PressKey(Key::UpArrow);
  script->PressKey(Key::LeftArrow);
  engine.Frame(0.02f);
  EXPECT_EQ(dynamics->RawThrottle(), 1);
  // Only the direction is checked, because the steering eases towards its target and is not at
  // full lock after one frame.
  EXPECT_LT(dynamics->RawSteer(), 0);
  script->ReleaseAll();
  engine.Frame(0.02f);
  EXPECT_EQ(setup.SchemeInUse(), ControlsScheme::Keyboard);

  script->TouchAt(0, {900, 100});
  // Two frames leave room for the touch to be noticed, the sets to be exchanged and the old one to
  // be gone.
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  // The two answers part here: CurrentScheme stays with the stored option, while SchemeInUse tells
  // what the player drives with.
  EXPECT_EQ(setup.CurrentScheme(), ControlsScheme::Keyboard);
  EXPECT_EQ(setup.SchemeInUse(), ControlsScheme::Touch);
  EXPECT_EQ(SchemeInUse(scene), ControlsScheme::Touch);
  auto* touch = dynamic_cast<TouchCarControls*>(setup.Controls());
  ASSERT_NE(touch, nullptr);
  EXPECT_EQ(dynamics->ControllerMode(), "fullUi");
  EXPECT_EQ(interface->FindChild("KeyboardControls"), nullptr);
  EXPECT_EQ(boundKers.back(), touch->getKersButton());
  EXPECT_GT(touch->getThrottleButton()->gameObject().GetComponent<engine::Image>()->DisplayedColor().a, 0.0f);
  // The rebuild depends on the option's scheme having changed since the set was built. It is still
  // the keyboard, so the takeover does not count as a change.
  options.OnOptionsApply().Invoke();  // the pause menu saved without a change: the touch set stays
  EXPECT_EQ(setup.Controls(), touch);
}

// A mouse is no touch screen: clicking in the menus or on the road brings no buttons.
TEST_F(ControlsFixture, AMouseClickIsNoTouch) {
  options.controlsScheme = ControlsScheme::Keyboard;
  CarControlsSetup& setup = CreateInterface();
  script->ReleaseAll();
  // Reports a finger on each poll but marks it as not coming from a touch screen. That flag, not
  // the list of touches, decides whether the buttons appear.
  struct MouseFinger : engine::InputSource {
    void Poll(engine::InputState& state) override {
      state.touches.push_back({0, {640, 360}});
      state.touchScreen = false;
    }
  };
  input->SetSource(std::make_unique<MouseFinger>());
  // As many frames as the case with a real touch, so the exchange would have had time to happen.
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  EXPECT_FALSE(input->TouchArrived());
  EXPECT_EQ(setup.SchemeInUse(), ControlsScheme::Keyboard);
  EXPECT_NE(dynamic_cast<KeyboardCarControls*>(setup.Controls()), nullptr);
}

TEST_F(ControlsFixture, AxisControllerReadsNamedAxesAndShiftsOnButtonEdges) {
  // Added straight to the car without a control set-up, so the controller is tested on its own.
  auto& axis = car->AddComponent<AxisCarController>();
  // A gamepad's triggers and stick: the pedals as far as they are pressed, the
  // steering eased towards where the stick is pushed.
  script->SetAxis("Throttle", 0.7f);
  script->SetAxis("Brake", 0.25f);
  script->SetAxis("Horizontal", -0.3f);
  // Pressed buttons stay down until released, while a tapped one counts for a single frame. That
  // is why the gear request is gone after the next frame.
  script->PressButton("StartEngine");
  script->TapButton("ShiftUp");
  engine.Frame(0.02f);
  // Read after the frame, because the request is relative to the gear the car is in now.
  const int gear = dynamics->Gear();
  Inputs in = Poll(axis);
  EXPECT_FLOAT_EQ(in.throttle, 0.7f);
  EXPECT_FLOAT_EQ(in.brake, 0.25f);
  EXPECT_LT(in.steer, 0);
  // Strictly between 0 and -0.3: after one frame the steering has set off but not arrived.
  EXPECT_GT(in.steer, -0.3f);
  EXPECT_FLOAT_EQ(Poll(axis).steer, in.steer) << "asked twice in a frame, the steering does not move on twice";
  EXPECT_TRUE(in.startEngine);
  EXPECT_EQ(in.gear, gear + 1);
  engine.Frame(0.02f);  // the button is still down only on its first frame
  EXPECT_EQ(Poll(axis).gear, dynamics->Gear());
  // Ten frames of 0.02 s give the steering 0.2 s to reach the stick's position.
  for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(Poll(axis).steer, -0.3f) << "a car at rest can use its whole lock";
  script->TapButton("ShiftUp");
  script->TapButton("ShiftDown");
  engine.Frame(0.02f);
  // Up and down in the same frame cancel out, which leaves the current gear.
  EXPECT_EQ(Poll(axis).gear, dynamics->Gear());

  // With the H-pattern shifter the gear follows the buttons being held, so with none held it is
  // neutral and not the last gear.
  dynamics->drivetrain().hPatternShifter = true;
  EXPECT_EQ(Poll(axis).gear, Kestrix::Car::Drivetrain::kNeutral);
  script->PressButton("third");
  // Two gears held at once must still come out as a single one.
  script->PressButton("fifth");
  engine.Frame(0.02f);
  EXPECT_EQ(Poll(axis).gear, 4);
}

TEST_F(ControlsFixture, LegacyTouchControllerHitsTexturesAndShiftsOncePerTap) {
  engine::GameObject& hud = scene.CreateObject("Hud");
  hud.AddComponent<engine::Canvas>();
  hud.AddComponent<engine::RectTransform>();
  auto texture = [&](const std::string& name, engine::Vector2 at) {
    engine::GameObject& o = scene.CreateObject(name, &hud);
    auto& rect = o.AddComponent<engine::RectTransform>();
    // Anchored at the bottom left with the pivot there too, so a texture covers its position plus
    // 100 units each way.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = at;
    rect.sizeDelta = {100, 100};
    return &o.AddComponent<engine::Image>();
  };
  auto& mobile = car->AddComponent<MobileCarController>();
  mobile.throttleButton.texture = texture("Throttle", {1000, 0});
  mobile.gearUpButton.texture = texture("GearUp", {1000, 500});
  // brake, handbrake and gear down have no texture and are skipped

  script->TouchAt(0, {1050, 50});
  // Both fingers hit the middle of a texture: x 1050 lies in 1000 to 1100, and y 50 and 550 lie in
  // 0 to 100 and 500 to 600.
  script->TouchAt(1, {1050, 550});
  engine.Frame(0.02f);
  const int gear = dynamics->Gear();
  Inputs in = Poll(mobile);
  EXPECT_EQ(in.throttle, 1);
  EXPECT_EQ(in.brake, 0);
  EXPECT_EQ(in.gear, gear + 1);
  // The alpha shows the state on screen: 0.2 while the texture is in use and 0.3 at rest.
  EXPECT_FLOAT_EQ(mobile.throttleButton.texture->GetColor().a, 0.2f);
  engine.Frame(0.02f);  // both fingers stay: throttle held, no second shift
  in = Poll(mobile);
  EXPECT_EQ(in.throttle, 1);
  EXPECT_EQ(in.gear, dynamics->Gear());
  // The finger is still on it, yet the gear texture is back at rest, because a shift counts only
  // on the frame the touch begins.
  EXPECT_FLOAT_EQ(mobile.gearUpButton.texture->GetColor().a, 0.3f);
  script->Lift(0);
  engine.Frame(0.02f);  // the lifted finger shows once as ended and counts for nothing
  EXPECT_EQ(Poll(mobile).throttle, 0);
  EXPECT_FLOAT_EQ(mobile.throttleButton.texture->GetColor().a, 0.3f);
}

TEST(DebugControls, ChangeCameraStepsAppliesAndStoresTheGameplayOptions) {
  // Keeps what the test stores out of the player's real settings.
  engine::test_support::TempDir data;
  engine::Engine engine;
  engine.RegisterScene("track-debug", [](engine::Scene&) {});
  // The settings are shared by the whole process, so the directory and the profile are set before
  // the panel reads or stores anything.
  GameSettings& settings = GameSettings::GetInstance();
  settings.SetDataDirectory(data.path());
  settings.SetProfileId("player-1");
  std::vector<std::int32_t> applied;
  engine::Subscriptions listening;
  // Must be in place before the panel is created, or the apply on start would be missed. The
  // subscriptions are declared after `applied` and so end before the vector they write to.
  listening.Add(GameplayOptions::CameraApply(), [&](std::int32_t camera) { applied.push_back(camera); });

  auto& panel = engine.ActiveScene().CreateObject("Debug").AddComponent<controls>(&settings);
  engine.Frame(0.02f);
  EXPECT_THAT(applied, ::testing::ElementsAre(CameraPosition::firstPerson));  // applied on start
  EXPECT_TRUE(panel.OnMessage("ChangeCamera"));
  EXPECT_THAT(applied, ::testing::ElementsAre(CameraPosition::firstPerson, CameraPosition::underVehicle));
  EXPECT_EQ(settings.Gameplay().camera, CameraPosition::underVehicle);
  // Loaded again from storage, which shows that the new camera was saved and not just held in
  // memory.
  EXPECT_EQ(settings.load<GameplayOptions>("gameplayOptions")->camera, CameraPosition::underVehicle);

  const std::string before = engine.ActiveScene().Name();
  panel.ChangeToScene("no-such-scene");  // logged, nothing else
  engine.Frame(0.02f);
  EXPECT_EQ(engine.ActiveScene().Name(), before);
  panel.ChangeToScene("track-debug");
  // The change of scene is looked for only after a frame, and the panel of the old scene is not
  // used again.
  engine.Frame(0.02f);
  EXPECT_EQ(engine.ActiveScene().Name(), "track-debug");
}

}  // namespace
}  // namespace Race
