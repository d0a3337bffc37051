/*
 * Drives the dashboard through a running engine and checks what reaches the screen: texts, arc
 * lengths, lights and layout. The fixture puts an assembled car on flat ground, builds the board
 * with DashboardTemplate and supplies a KERS button; its tests change the input, the options or
 * the screen width, then usually step frames before reading results. Frame lengths are chosen by
 * hand, so the seconds of boost used can be checked closely. Two plain tests need no car and
 * exercise the gauge and the conversion functions directly.
 */
#include <gtest/gtest.h>

#include "car/dashboard.h"
#include "car/kers.h"
#include "car/ui_item_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "options/game_options.h"

namespace Race {
namespace {

// A car on flat ground and the HUD's dashboard reading it, with an on-screen KERS button.
struct DashboardFixture : ::testing::Test {
  DashboardFixture() {
    auto owned = std::make_unique<engine::ScriptedInput>();
    // Taken before the move, since owned is empty afterwards and the tests still press buttons
    // through this pointer.
    script = owned.get();
    input = std::make_unique<engine::Input>(engine, std::move(owned));
    scene.SetPhysics(std::make_unique<engine::PhysicsWorld>());
    scene.CreateObject("Ground").AddComponent<engine::Collider>(
        engine::ColliderShape::Mesh({{-500, 0, -500}, {500, 0, -500}, {500, 0, 500}, {-500, 0, 500}}, {0, 2, 1, 0, 3, 2}));
    car = &scene.CreateObject("Redirar");
    car->transform().SetPosition({0, 0.36f, 0});
    dynamics = &Kestrix::Car::AssembleCar(*car);
    drivetrain = &dynamics->drivetrain();
    hud = &scene.CreateObject("RaceInterface");
    hud->AddComponent<engine::Canvas>();
    hud->AddComponent<engine::RectTransform>();
    engine::GameObject& kersObject = scene.CreateObject("Kers", hud);
    kersObject.AddComponent<engine::RectTransform>();
    kersObject.AddComponent<engine::Image>();
    button = &kersObject.AddComponent<engine::Button>();
    kersObject.AddComponent<UIItemController>();
    // The lambda hands out the fixture's own options by reference, so a later change in a test is
    // seen by the next read.
    dash = DashboardTemplate(scene, *hud, *car, [this]() -> const GameOptions& { return options; },
                             [this](float v) { top = std::max(top, v); });
    dash.kersInput->kersButton = button;
    // With a store of 3 seconds, 1 second used leaves exactly two thirds.
    dash.kers->capacity = 3;
  }

  // Runs whole frames of dt until about `seconds` have passed: 0.96 at 0.02 is 48 frames. The 1e-4
  // margin stops rounding in the summed t from adding an extra frame.
  void Hold(float seconds, float dt = 0.02f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) engine.Frame(dt);
  }
  float Arc(const char* name) const {
    return scene.Find(name)->GetComponent<engine::Image>()->GetMaterialFloat("_Length");
  }

  GameOptions options = GameOptions::Defaults();
  engine::Engine engine;
  // Bound to the engine declared above. Members are initialised in declaration order and destroyed
  // in reverse, so the engine must stay ahead of this reference and of the input that was given
  // it.
  engine::Scene& scene = engine.ActiveScene();
  engine::ScriptedInput* script;
  std::unique_ptr<engine::Input> input;
  engine::GameObject* car;
  engine::GameObject* hud;
  Kestrix::Car::CarDynamics* dynamics;
  Kestrix::Car::Drivetrain* drivetrain;
  engine::Button* button;
  Dashboard dash;
  float top = 0;
};

TEST_F(DashboardFixture, KersBoostsWhileHeldUntilTheStoreIsSpentAndGivesTheMaximaBack) {
  const float power = drivetrain->maxPower, torque = drivetrain->maxTorque;
  KersBehaviour& kers = *dash.kers;
  engine.Frame(0.02f);
  const float full = kers.maximalLength;
  ASSERT_GT(full, 0);

  // Down and up on two frames: exactly the maxima from before.
  button->PointerDown();
  engine.Frame(0.02f);
  EXPECT_TRUE(kers.isBoosting());
  EXPECT_FLOAT_EQ(drivetrain->maxPower, power + kers.addedPower);
  EXPECT_FLOAT_EQ(drivetrain->maxTorque, torque + kers.addedTorque);
  EXPECT_EQ(dash.backlight->Lit(), DashboardBehaviour::Light::Kers);
  button->PointerUp(true);
  engine.Frame(0.02f);
  EXPECT_FALSE(kers.isBoosting());
  // EXPECT_EQ and not EXPECT_FLOAT_EQ: the maxima must come back exactly, so that repeated boosts
  // can't make them drift.
  EXPECT_EQ(drivetrain->maxPower, power);
  EXPECT_EQ(drivetrain->maxTorque, torque);
  // The release frame still counts: the button was held when it began.
  EXPECT_NEAR(kers.depleted, 0.04f, 1e-5f);

  // A paused race uses none of the store, however long the button is held.
  button->PointerDown();
  engine.time().timeScale = 0;
  Hold(2);
  EXPECT_NEAR(kers.depleted, 0.04f, 1e-5f);
  engine.time().timeScale = 1;

  // Held on: the gauge shrinks with the store, two thirds at one second used.
  Hold(0.96f);
  // 48 frames of 0.02 s add 0.96 to the 0.04 already used, which makes 1 second and leaves (3 - 1)
  // / 3 of the store.
  EXPECT_NEAR(kers.depleted, 1.0f, 1e-4f);
  const auto* gauge = kers.KersInterface;
  EXPECT_NEAR(gauge->relativeLength, 2.0f / 3, 1e-4f);
  EXPECT_NEAR(gauge->length, full * 2 / 3, 1e-3f);

  // One press held far past the store stops at exactly its capacity, on that frame.
  Hold(4);
  // Two seconds were left and the press ran for four, so the boost has to end by itself while the
  // button is still down.
  EXPECT_EQ(kers.depleted, 3.0f);
  EXPECT_TRUE(kers.isDepleted());
  EXPECT_FALSE(kers.isBoosting());
  EXPECT_EQ(drivetrain->maxPower, power);
  EXPECT_EQ(gauge->length, 0);
  button->PointerUp(true);
  engine.Frame(0.02f);
  button->PointerDown();
  Hold(0.5f);
  EXPECT_FALSE(kers.isBoosting());
  EXPECT_EQ(drivetrain->maxPower, power);
  EXPECT_EQ(drivetrain->maxTorque, torque);
}

// The on-screen button is not touched here, so the boost has to come from the scripted "Kers"
// button.
TEST_F(DashboardFixture, TheGamepadsKersButtonHoldsTheBoostToo) {
  const float power = drivetrain->maxPower;
  script->PressButton("Kers");
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  EXPECT_TRUE(dash.kers->isBoosting());
  script->ReleaseButton("Kers");
  engine.Frame(0.02f);
  EXPECT_FALSE(dash.kers->isBoosting());
  EXPECT_EQ(drivetrain->maxPower, power);
}

TEST(KersGauge, FeedsItsMaterialRadiansWithPiAs314AndBlendsItsColour) {
  engine::Engine engine;
  engine::GameObject& o = engine.ActiveScene().CreateObject("Gauge");
  auto& image = o.AddComponent<engine::Image>();
  auto& gauge = o.AddComponent<KersInterfaceBehaviour>();
  gauge.startAtAngle = 90;
  gauge.length = 180;
  gauge.relativeLength = 0.25f;
  gauge.full = {0, 1, 0, 1};
  gauge.empty = {1, 0, 0, 1};
  engine.Frame(0.02f);
  // 90 / 180 x 3.14 = 1.57; a more exact pi would give about 1.5708 and fail the float comparison.
  EXPECT_FLOAT_EQ(image.GetMaterialFloat("_Angle"), 1.57f);
  EXPECT_FLOAT_EQ(image.GetMaterialFloat("_Length"), 3.14f);
  // A quarter full blends 0.25 of green with 0.75 of red.
  EXPECT_FLOAT_EQ(image.GetColor().r, 0.75f);
  EXPECT_FLOAT_EQ(image.GetColor().g, 0.25f);
}

TEST(DashboardSpeed, ShowsWholeNumbersInTheChosenUnit) {
  struct Case {
    float metresPerSecond;
    SpeedUnit unit;
    long shown;
  };
  // The cases include rounding up, 50 x 2.237 = 111.85 to 112, and a negative speed shown as
  // positive.
  for (Case c : {Case{50, SpeedUnit::Kmh, 180}, Case{50, SpeedUnit::Mph, 112}, Case{27.5f, SpeedUnit::Kmh, 99},
                 Case{-10, SpeedUnit::Kmh, 36}, Case{0, SpeedUnit::Mph, 0}})
    EXPECT_EQ(DisplaySpeed(c.metresPerSecond, c.unit), c.shown) << c.metresPerSecond << " m/s";
  EXPECT_EQ(GearText(0, 1, "N"), "R");
  EXPECT_EQ(GearText(1, 1, "N"), "N");
  EXPECT_EQ(GearText(1, 1, "H"), "H");
  EXPECT_EQ(GearText(4, 1, "N"), "3");
}

TEST_F(DashboardFixture, ARaceInMphShowsAndRecordsItsTopSpeedInMph) {
  options.speedUnit = 1;
  engine.Frame(0.02f);
  EXPECT_EQ(scene.Find("SpeedUnit")->GetComponent<engine::Text>()->text, "mph");
  car->GetComponent<engine::RigidBody>()->SetVelocity(car->transform().Forward() * 50.0f);
  // A 1 ms step leaves the car little time to slow, so the speed stays near 50 x 2.237 = 111.85;
  // the tolerance of 1 takes up the rest.
  engine.Frame(0.001f);
  const std::string shown = scene.Find("Speed")->GetComponent<engine::Text>()->text;
  EXPECT_NEAR(std::stof(shown), 112, 1) << shown;
  EXPECT_NEAR(top, 111.85f, 1);
  // The options' apply event switches the unit mid-race.
  options.speedUnit = 0;
  options.OnOptionsApply().Invoke();
  // No frame runs after the event, so the label has to change inside the handler itself.
  EXPECT_EQ(scene.Find("SpeedUnit")->GetComponent<engine::Text>()->text, "km/h");
}

TEST_F(DashboardFixture, TheRpmArcNeverPassesFullAndTheBacklightShowsShiftAndKers) {
  struct Case {
    float rpm;
    bool boost;
    DashboardBehaviour::Light lit;
  };
  int n = 0;
  for (Case c : {Case{5000, false, DashboardBehaviour::Light::Unlit}, Case{13500, false, DashboardBehaviour::Light::Tachometer},
                 Case{5000, true, DashboardBehaviour::Light::Kers}, Case{13500, true, DashboardBehaviour::Light::Both},
                 Case{30000, false, DashboardBehaviour::Light::Tachometer}}) {
    // An engine held at `rpm`: idling out of gear for a second settles at its idle speed.
    auto& engineAt = scene.CreateObject("Engine" + std::to_string(n++)).AddComponent<Kestrix::Car::Drivetrain>();
    engineAt.idleRpm = c.rpm;
    engineAt.Step(1, 0, 1, 0, 0.3f);
    // The backlight and the arc now read the substitute engine, while KERS still boosts the car's
    // own drivetrain. The threshold of 13000 lies between the 5000 and 13500 cases.
    dash.backlight->car = &engineAt;
    dash.backlight->shiftingRpm = 13000;
    hud->GetComponentInChildren<TachometerBehaviour>()->car = &engineAt;
    // A press carries over from one case to the next, so the cases without boost must release the
    // button.
    if (c.boost) button->PointerDown(); else button->PointerUp(true);
    engine.Frame(0.02f);
    EXPECT_EQ(dash.backlight->Lit(), c.lit) << c.rpm << (c.boost ? " boosting" : "");
    EXPECT_LE(Arc("Tachometer"), 1.5f * engine::kPi + 1e-6f);
  }
  // The last case ran at 30000 rpm, far enough past the maximum that the clamped arc must be
  // exactly full.
  EXPECT_FLOAT_EQ(Arc("Tachometer"), 1.5f * engine::kPi);
}

}  // namespace
}  // namespace Race

namespace Race {
namespace {

// The dashboard follows the screen's width class frame by frame, across the 500-pixel
// line and back again, and a wide screen gets its own layout back whole.
TEST_F(DashboardFixture, ANarrowScreenRaisesTheDashboardAndAWideOneGivesItsLayoutBack) {
  auto* rect = dash.root->GetComponent<engine::RectTransform>();
  auto* canvas = hud->GetComponent<engine::Canvas>();
  const engine::Vector2 ownPosition = rect->anchoredPosition, ownSize = rect->sizeDelta;
  struct Step {
    float width;
    bool mobile;
  } steps[] = {{1280, false}, {499, true}, {360, true}, {500, false}, {480, true}, {1920, false}};
  // Going from 499 to 360 catches a narrow layout being saved as the wide one, and 500 itself has
  // to count as wide.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.width);
    canvas->SetScreenSize({step.width, 720});
    engine.Frame(0.02f);
    const engine::Vector2 position = step.mobile ? ResponsiveDashboard::kMobilePosition : ownPosition;
    const engine::Vector2 size = step.mobile ? ResponsiveDashboard::kMobileSize : ownSize;
    EXPECT_EQ(rect->anchoredPosition.x, position.x);
    EXPECT_EQ(rect->anchoredPosition.y, position.y);
    EXPECT_EQ(rect->sizeDelta.x, size.x);
    EXPECT_EQ(rect->sizeDelta.y, size.y);
  }
}

}  // namespace
}  // namespace Race
