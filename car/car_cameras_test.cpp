/*
 * Checks the race camera's modes, the switch between views, the minimap, the steering wheel and
 * driver, the camera flashes and the minimap panel's fit. The tests build a small scene, run it in
 * steps of 0.02 s and compare transforms or public fields with numbers worked out by hand; the
 * angle and panel tests call plain functions instead. Scripted input stands in for the player, and
 * eased values are given enough frames to settle before a close comparison. Tests on
 * CamerasFixture get a new engine, options and car each, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <map>

#include "car/camera_flash_manager.h"
#include "car/car_camera_controller.h"
#include "car/car_cameras.h"
#include "car/minimap_camera.h"
#include "car/steering_wheel.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene.h"
#include "engine/test_support.h"
#include "engine/vehicle/car_ai.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/car_dynamics.h"
#include "options/game_options.h"
#include "progress/game_settings.h"

namespace Race {
namespace {

using engine::Vector3;

// A car standing at (10, 2, 50) facing +Z, the race camera on it and a script at the input.
struct CamerasFixture : ::testing::Test {
  CamerasFixture() {
    auto owned = std::make_unique<engine::ScriptedInput>();
    // The raw pointer is taken before the move: Input owns the script from the next line on, while
    // the tests still have to steer it.
    script = owned.get();
    input = std::make_unique<engine::Input>(engine, std::move(owned));
    car = &scene.CreateObject("Redirar");
    car->transform().SetPosition({10, 2, 50});
    camera = &scene.CreateObject("Main Camera").AddComponent<CarCameras>();
    camera->target = car;
    camera->options = [this]() -> const GameOptions& { return options; };
    camera->optionsApply = &options.OnOptionsApply();
  }
  Vector3 Eye() const { return camera->gameObject().transform().Position(); }
  // Angles as signed degrees, not [0, 360).
  static float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.02f);
  }

  // Members are destroyed in reverse order, so the options, declared before the engine, outlive
  // the scene. The camera holds a pointer to their apply event and a function that reads them.
  GameOptions options = GameOptions::Defaults();
  engine::Engine engine;
  engine::Scene& scene = engine.ActiveScene();
  engine::ScriptedInput* script = nullptr;
  std::unique_ptr<engine::Input> input;
  engine::GameObject* car;
  CarCameras* camera;
};

// -730 shows that only one turn is undone: it becomes -370, still under the lower limit, and ends
// at -20. The two LerpAngle checks cross north in both directions: 350 to 10 goes up through 360,
// and 10 to 350 goes down by 10 to 0, not up to 180.
TEST(CarCameras, ClampAngleWrapsOneTurnThenClamps) {
  struct Case {
    float angle, expected;
  } cases[] = {{100, 80}, {50, 50}, {-30, -20}, {-370, -10}, {370, 10}, {-730, -20}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ClampAngle(c.angle, -20, 80), c.expected) << c.angle;
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(LerpAngle(10, 350, 0.5f), 0);
}

TEST_F(CamerasFixture, TheChaseStartsBehindAndSwingsRoundATurnedCarOverSeveralFrames) {
  Frames(1);
  EXPECT_NEAR(Eye().x, 10, 1e-3);
  EXPECT_NEAR(Eye().y, 2 + camera->height, 1e-3);
  EXPECT_NEAR(Eye().z, 50 - camera->distance, 1e-3);
  // Facing +X, the car has its back towards -X, so the chase has to end at x = 0. With
  // rotationDamping 3 the first frame turns 6% of 90 degrees, 5.4, which puts the eye near x =
  // 9.06, between the two bounds below.
  car->transform().SetEulerAngles({0, 90, 0});
  Frames(1);
  EXPECT_LT(Eye().x, 10 - 0.1f) << "it moved towards the new back";
  EXPECT_GT(Eye().x, 10 - camera->distance + 1) << "but not at once";
  // Six seconds: 0.94 to the power of 300 leaves practically nothing of the turn.
  Frames(300);
  EXPECT_NEAR(Eye().x, 10 - camera->distance, 0.05);
  EXPECT_NEAR(Eye().z, 50, 0.05);
}

TEST_F(CamerasFixture, TheFixedCameraRollsWithTheTiltOnlyWhileTheOptionIsOnAndHoldsItWhilePaused) {
  camera->mycamera = Cameras::FixedTo;
  // With distance, height and pitch at zero the camera sits exactly on its target, which allows
  // the exact comparison of positions below.
  camera->distance = 0;
  camera->height = 0;
  camera->pitchAngle = 0;
  script->SetAcceleration({0.3f, 0, -1});
  Frames(200);  // the filter has settled on 0.3
  EXPECT_NEAR(camera->z, -9.9f, 1e-3);
  EXPECT_NEAR(Signed(camera->transform().EulerAngles().z), -9.9f, 1e-2);
  EXPECT_EQ(Eye(), car->transform().Position());

  engine.time().timeScale = 0;
  // A tilt the other way would pull the roll towards +16.5 if the filter still ran, so a z that
  // holds at -9.9 proves that the pause stops it.
  script->SetAcceleration({-0.5f, 0, -1});
  Frames(50);
  EXPECT_NEAR(camera->z, -9.9f, 1e-3) << "paused: the roll stays where it was";
  engine.time().timeScale = 1;

  options.cameraTilt = CameraTiltSetting::Off;
  // The camera keeps its own copy of the option, so the change above reaches it only through this
  // event.
  options.OnOptionsApply().Invoke();
  Frames(1);
  EXPECT_FALSE(camera->cameraTilt);
  EXPECT_EQ(camera->z, 0);
  EXPECT_NEAR(Signed(camera->transform().EulerAngles().z), 0, 1e-2);
}

TEST_F(CamerasFixture, TheOrbitFollowsTheMouseWithinItsPitchAndDistanceLimits) {
  camera->mycamera = Cameras::MouseOrbit;
  camera->distance = 9;
  Frames(1);
  // The starting pitch is 15 degrees, so the level distance is 9 * cos 15, about 8.69, and the eye
  // stands near z = 41.3.
  EXPECT_NEAR(Eye().z, 50 - 9 * std::cos(15 * engine::kDeg2Rad), 0.05) << "it begins behind the car";
  script->SetAxis("Mouse Y", -10);  // pushes the pitch to 15 + 100
  // Half a metre a notch, so -100 asks for 9 + 50 = 59, which is cut to the limit of 30.
  script->SetAxis("Mouse ScrollWheel", -100);
  Frames(1);
  EXPECT_FLOAT_EQ(camera->y, 80);
  EXPECT_FLOAT_EQ(camera->distance, 30);
  // The axes hold their values until they are set again, and the orbit adds them every frame; at
  // zero the goal stands still and the easing can catch up.
  script->SetAxis("Mouse Y", 0);
  script->SetAxis("Mouse ScrollWheel", 0);
  Frames(100);
  EXPECT_NEAR((Eye() - car->transform().Position()).Magnitude(), 30, 0.05);
  // At the upper limit of 80 degrees the height over the car is 30 * sin 80, about 29.5, so the
  // eye is near y = 31.5.
  EXPECT_NEAR(Eye().y, 2 + 30 * std::sin(80 * engine::kDeg2Rad), 0.1) << "high over the car, never past the top";
}

TEST_F(CamerasFixture, TheMapAndTheMinimapHangOverTheCarWithItsHeadingUp) {
  camera->mycamera = Cameras::Map;
  auto& minimap = scene.CreateObject("MinimapCamera").AddComponent<MinimapCamera>(car);
  minimap.transform().SetPosition({0, 150, 0});
  car->transform().SetEulerAngles({0, 90, 0});
  // This frame fixes the map's height while the car is still at y = 2. The move after it also
  // raises the car to 5, which must not lift either camera.
  Frames(1);
  car->transform().SetPosition({30, 5, -20});
  Frames(1);
  for (const engine::Transform* t : {&camera->transform(), &minimap.transform()}) {
    EXPECT_NEAR(t->Position().x, 30, 1e-3);
    EXPECT_NEAR(t->Position().z, -20, 1e-3);
    EXPECT_NEAR(t->Forward().y, -1, 1e-3) << "looking straight down";
    EXPECT_NEAR(t->Up().x, 1, 1e-3) << "the car's heading (+X) is up the picture";
  }
  EXPECT_NEAR(camera->transform().Position().y, 2 + camera->mapHeight, 1e-3) << "its own height, not the car's";
  EXPECT_NEAR(minimap.transform().Position().y, 150, 1e-3);
}

// At 230 km/h the minimap reaches far enough ahead for a bend to show five seconds before
// the car gets there; stopped, it closes in again.
TEST_F(CamerasFixture, TheMinimapLooksFurtherAheadTheFasterTheCarGoes) {
  auto& minimap = scene.CreateObject("MinimapCamera").AddComponent<MinimapCamera>(car);
  const float speed = 230 / 3.6f;
  Frames(1);
  const float near = minimap.ahead;
  EXPECT_LE(near, 250);
  // The car is moved by hand and has no physics, so its speed shows only in its change of
  // position: 63.9 m/s is about 1.28 m a frame, some 192 m over these three seconds.
  for (int i = 0; i < 150; ++i) {
    car->transform().SetPosition(car->transform().Position() + Vector3{0, 0, speed * 0.02f});
    Frames(1);
  }
  // Five seconds at this speed is about 319 m, more than the 250 m allowed at rest.
  EXPECT_GE(minimap.ahead, 5 * speed);
  Frames(300);
  EXPECT_NEAR(minimap.ahead, near, 10) << "standing still";
  // A restart's jump back to the grid is no speed.
  car->transform().SetPosition({10, 2, -3000});
  // The car had reached about z = 242, so the jump is over 3200 m in one frame. Taken as speed it
  // would be more than 160 km a second and throw the view far ahead.
  Frames(1);
  EXPECT_LT(minimap.ahead, near + 50);
}

TEST(CarCameraController, SelectsEveryModeByOptionCyclesWithTheCameraKeyAndStoresTheChoice) {
  engine::test_support::TempDir data;
  engine::Engine engine;
  GameSettings& settings = GameSettings::GetInstance();
  // GameSettings is one shared instance, so it is pointed at a temporary directory first; the
  // options stored by the key presses land there.
  settings.SetDataDirectory(data.path());
  settings.SetProfileId("player-1");
  auto owned = std::make_unique<engine::ScriptedInput>();
  engine::ScriptedInput& keys = *owned;
  engine::Input input(engine, std::move(owned));
  engine::GameObject& car = engine.ActiveScene().CreateObject("Redirar");
  auto& camera = engine.ActiveScene().CreateObject("Main Camera").AddComponent<CarCameras>();
  auto& controller = car.AddComponent<CarCameraController>(&car, &camera, &settings);
  engine.Frame(0.02f);
  EXPECT_EQ(controller.Current(), CameraPosition::firstPerson) << "a new player's cockpit";
  EXPECT_EQ(camera.mycamera, Cameras::FixedTo);
  EXPECT_TRUE(camera.driverView);
  EXPECT_EQ(camera.target, controller.ViewPoint(CameraPosition::firstPerson));

  std::map<Cameras, int> seen;
  const int count = static_cast<int>(controller.views.size());
  for (int i = 0; i < count; ++i) {
    keys.TapKey(engine::Key::C);
    engine.Frame(0.02f);
    // A frame without the key lies between two taps, so each tap counts as a new press and moves
    // on by one view.
    engine.Frame(0.02f);  // let go
    ++seen[camera.mycamera];
    EXPECT_EQ(controller.Current(), (CameraPosition::firstPerson + 1 + i) % count);
    // Read back from the settings after each step, which proves that the choice was stored and not
    // only shown.
    EXPECT_EQ(settings.load<GameplayOptions>("gameplayOptions")->camera, controller.Current());
  }
  EXPECT_EQ(seen.size(), 4u) << "the four modes are all on the way round";
  EXPECT_EQ(controller.Current(), CameraPosition::firstPerson) << "and it comes back to the start";

  keys.TapButton("Camera");  // the gamepad's button
  engine.Frame(0.02f);
  EXPECT_EQ(controller.Current(), CameraPosition::underVehicle);
  // The options screen's choice arrives through the apply event; indices wrap.
  GameplayOptions(CameraPosition::farBehindVehicle, GhostSetting::initial).ApplyOptions();
  EXPECT_EQ(camera.mycamera, Cameras::SmoothLookAt);
  EXPECT_FLOAT_EQ(camera.distance, 10);
  // One before the first view is the last one, the map. The next call goes past the end by
  // behindVehicle and must land on that same index.
  controller.SelectCamera(-1);
  EXPECT_EQ(camera.mycamera, Cameras::Map);
  controller.SelectCamera(count + CameraPosition::behindVehicle);
  EXPECT_EQ(controller.Current(), CameraPosition::behindVehicle);
}

// Holds the wheel at full lock, standing still (where the steering aid allows all of it).
struct FullLock : Kestrix::Car::ICarAI {
  float GetThrottleInput() override { return 0; }
  float GetBrakeInput() override { return 1; }
  float GetSteerInput() override { return 1; }
  float GetHandbrakeInput() override { return 0; }
  float GetClutchInput() override { return 0; }
  bool IsEngineStarted() override { return true; }
  int GetTargetGear() override { return 1; }
};

TEST(SteeringWheel, FullLockHeldTurnsTheWheelItsMaximumAndLeansTheDriver) {
  engine::Engine engine;
  engine::Scene& scene = engine.ActiveScene();
  // The car needs ground to stand on: a flat square of 100 m made of two triangles, under a car
  // placed 0.36 m up.
  scene.SetPhysics(std::make_unique<engine::PhysicsWorld>());
  scene.CreateObject("Ground").AddComponent<engine::Collider>(
      engine::ColliderShape::Mesh({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}, {0, 2, 1, 0, 3, 2}));
  engine::GameObject& car = scene.CreateObject("Redirar");
  car.transform().SetPosition({0, 0.36f, 0});
  auto& dynamics = Kestrix::Car::AssembleCar(car);
  FullLock driver;
  // The car's AI controller takes its inputs from FullLock, so steering, brake and gear stay the
  // same on every frame.
  car.GetComponent<Kestrix::Car::AICarController>()->SetDriver(&driver);
  auto& wheel = scene.CreateObject("SteeringWheel", &car).AddComponent<SteeringWheel>(&dynamics);
  auto& pilot = scene.CreateObject("Driver", &car).AddComponent<DriverAnimController>(&wheel);
  engine.Frame(0.02f);
  EXPECT_LT(wheel.transform().LocalEulerAngles().z, 270 * 0.5f) << "eased, not at once";
  // Three more seconds let the eased wheel arrive at its full 270 degrees, and wheelSteer and the
  // driver's parameter at 10.
  for (int i = 0; i < 150; ++i) engine.Frame(0.02f);
  EXPECT_NEAR(wheel.transform().LocalEulerAngles().z, 270, 0.5);
  EXPECT_NEAR(wheel.wheelSteer, 10, 0.05);
  EXPECT_NEAR(pilot.Parameter(pilot.driverSteeringParameter), 10, 0.05);
  wheel.invertRotation = true;
  wheel.rotateAroundY = true;
  for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
  // Angles are read back in [0, 360), so -270 shows as 90. The pilot's input changes sign along
  // with the wheel.
  EXPECT_NEAR(wheel.transform().LocalEulerAngles().y, 90, 0.5) << "-270 about y";
  EXPECT_NEAR(pilot.steerInput, -10, 0.05);
}

TEST(CameraFlashes, AFewRandomFlashesBlinkInTurnAndATrackWithoutThemStartsNothing) {
  engine::Engine engine;
  engine::Scene& scene = engine.ActiveScene();
  auto& bare = scene.CreateObject("Flashes").AddComponent<CameraFlashManager>(1);
  engine.Frame(0.02f);
  EXPECT_FALSE(bare.Flashing());
  EXPECT_EQ(bare.PickRandomCamera(), nullptr);

  // A second engine with its own scene, so the manager above cannot find these flashes. They are
  // tagged before the manager is added, ready for when it looks for them.
  engine::Engine lit;
  std::vector<engine::GameObject*> flashes;
  for (int i = 0; i < 2; ++i) {
    flashes.push_back(&lit.ActiveScene().CreateObject("Flash"));
    flashes.back()->SetTag(kCameraFlashTag);
  }
  auto& manager = lit.ActiveScene().CreateObject("Flashes").AddComponent<CameraFlashManager>(1);
  auto shown = [&] {
    int n = 0;
    // A flash counts as lit while its object is active.
    for (auto* f : flashes) n += f->ActiveSelf() ? 1 : 0;
    return n;
  };
  lit.Frame(0.02f);
  EXPECT_TRUE(manager.Flashing());
  EXPECT_EQ(manager.showFlashes, 2) << "capped at the number of flashes";
  EXPECT_GE(shown(), 1);
  for (int i = 0; i < 30; ++i) lit.Frame(0.02f);  // 0.62 s: past the flash, into the dark
  EXPECT_EQ(shown(), 0);
  lit.time().timeScale = 0;
  // Two seconds of frames at time scale 0, long enough for another flash to come if the wait ran
  // on unscaled time.
  for (int i = 0; i < 100; ++i) lit.Frame(0.02f);
  EXPECT_EQ(shown(), 0) << "a pause holds the dark";
  lit.time().timeScale = 1;
  for (int i = 0; i < 50; ++i) lit.Frame(0.02f);  // the second flash
  EXPECT_GE(shown(), 1);
}

TEST(MiniMapBehaviour, ThePanelFitsTheScreenWidth) {
  const MinimapRect authored{1000, 20, 200, 200};
  struct Case {
    float width, x, w, h;
  } cases[] = {{1280, 976, 221, 230}, {1024, 982, 200, 200}, {801, 982, 200, 200}, {800, 1000, 200, 200},
               {640, 992, 200, 200}};
  // The rows for 801 and 800 stand on the two sides of a step: one unit less in width moves x from
  // 982 back to the authored 1000. At 1280 the panel also grows, to 221 by 230.
  for (const Case& c : cases) {
    const MinimapRect r = MiniMapBehaviour::Fit(authored, c.width);
    EXPECT_EQ(r.x, c.x) << c.width;
    EXPECT_EQ(r.width, c.w) << c.width;
    EXPECT_EQ(r.height, c.h) << c.width;
  }
}

}  // namespace
}  // namespace Race
