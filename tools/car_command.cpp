// redirar-tool car limits: measures what the game's car can do and writes the limits the
// server checks uploaded laps against.
//
// The car is driven on a flat asphalt plane, as the race builds it: flat out from a
// standstill without the boost, again with the boost held the whole way (the most any
// lap can ask of the engine, and only for the boost's seconds), then with the brakes
// fully on down to walking pace. Each step's change of speed is
// kept per row of speed, the greatest one wins. Sideways grip is not driven: the tyres'
// friction holds the car's weight and its downforce at each speed, as Bullet's wheels
// cap their sideways impulse at grip times load.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>

#include "car/kers.h"
#include "commands.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/vehicle/car_ai.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "rules/car_limits.h"
#include "track/track.h"

namespace {

using Kestrix::Car::CarDynamics;
using Kestrix::Car::Drivetrain;

constexpr float kStep = 0.02f;
constexpr float kSpeedStep = 2.0f;
constexpr float kGravity = 9.81f;
// What the server's check measures a lap with: two differences of two steps each side,
// and a limit broken for 0.3 s in a row.
constexpr std::size_t kSpan = 4;
constexpr std::size_t kHold = 15;

struct PedalDriver : Kestrix::Car::ICarAI {
  float throttle = 0, brake = 0;
  Drivetrain* drivetrain = nullptr;
  float GetThrottleInput() override { return throttle; }
  float GetBrakeInput() override { return brake; }
  float GetSteerInput() override { return 0; }
  float GetHandbrakeInput() override { return 0; }
  float GetClutchInput() override { return 0; }
  bool IsEngineStarted() override { return false; }
  int GetTargetGear() override { return drivetrain->Gear(); }
};

void Keep(std::vector<float>& table, float speed, float value) {
  const auto row = static_cast<std::size_t>(std::max(0.0f, speed) / kSpeedStep);
  if (table.size() <= row) table.resize(row + 1, 0.0f);
  table[row] = std::max(table[row], value);
}

// Rows the car never reached on a pedal take the nearest row it did reach.
void FillGaps(std::vector<float>& table, std::size_t rows) {
  table.resize(std::max(table.size(), rows), 0.0f);
  for (std::size_t i = 1; i < table.size(); ++i)
    if (table[i] <= 0) table[i] = table[i - 1];
  for (std::size_t i = table.size() - 1; i-- > 0;)
    if (table[i] <= 0) table[i] = table[i + 1];
}

// One car on a flat asphalt plane, driven by pedals alone.
struct TestCar {
  engine::Engine engine;
  CarDynamics* car = nullptr;
  PedalDriver driver;

  explicit TestCar(bool boost) {
    engine::Scene& scene = engine.ActiveScene();
    scene.SetPhysics(std::make_unique<engine::PhysicsWorld>());
    auto& ground = scene.CreateObject("Ground");
    ground.AddComponent<engine::Collider>(
        engine::ColliderShape::Mesh({{-20000, 0, -200}, {20000, 0, -200}, {20000, 0, 200}, {-20000, 0, 200}},
                                    {0, 2, 1, 0, 3, 2}),
        engine::ColliderSettings{.material = "Asphalt"});
    auto& object = scene.CreateObject("Redirar");
    object.transform().SetPosition({-19500, 0.4f, 0});
    object.transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    car = &Kestrix::Car::AssembleCar(object);
    if (boost) {
      const Race::KersBehaviour kers;
      car->drivetrain().maxPower += kers.addedPower;
      car->drivetrain().maxTorque += kers.addedTorque;
    }
    driver.drivetrain = &car->drivetrain();
    object.GetComponent<Kestrix::Car::AICarController>()->SetDriver(&driver);
    car->SetController("ai");
    for (int i = 0; i < 50; ++i) engine.Frame(kStep);  // settle on the springs
  }

  // Speeds are kept per step and differenced over kSpan steps each side, then a row
  // takes the least of kHold steps in a row: what the server's check measures on a lap.
  template <class Done>
  void Drive(std::vector<float>& table, float sign, float& top, Done done) {
    std::vector<float> speeds{car->Speed()};
    for (int i = 0; i < 200 / kStep && !done(speeds.back()); ++i) {
      engine.Frame(kStep);
      speeds.push_back(car->Speed());
      top = std::max(top, speeds.back());
    }
    std::vector<float> change;
    for (std::size_t i = kSpan; i + kSpan < speeds.size(); ++i)
      change.push_back(sign * (speeds[i + kSpan] - speeds[i - kSpan]) / (2 * kSpan * kStep));
    for (std::size_t i = 0; i + kHold <= change.size(); ++i) {
      const auto from = change.begin() + static_cast<std::ptrdiff_t>(i);
      const float held = *std::min_element(from, from + static_cast<std::ptrdiff_t>(kHold));
      Keep(table, speeds[i + kSpan], held);
      Keep(table, speeds[i + kSpan + kHold - 1], held);
    }
  }

  // Flat out until the speed has stopped rising for ten seconds.
  void FlatOut(std::vector<float>& table, float& top) {
    driver.throttle = 1;
    float best = 0, since = 0;
    Drive(table, 1, top, [&](float speed) {
      if (speed > best + 0.01f) best = speed, since = 0;
      return (since += kStep) > 10;
    });
  }
};

Redirar::Rules::CarLimits Measure() {
  Redirar::Rules::CarLimits limits;
  limits.speedStep = kSpeedStep;
  limits.boostSeconds = Race::KersBehaviour().capacity;
  float unboostedTop = 0;
  TestCar plain(false);
  plain.FlatOut(limits.forward, unboostedTop);
  TestCar boosted(true);
  boosted.FlatOut(limits.boosted, limits.topSpeed);
  boosted.driver.throttle = 0;
  boosted.driver.brake = 1;
  boosted.Drive(limits.braking, -1, limits.topSpeed, [](float speed) { return speed < 1; });

  const auto& s = boosted.car->Settings();
  const std::size_t rows = static_cast<std::size_t>(limits.topSpeed / kSpeedStep) + 2;
  for (auto* table : {&limits.forward, &limits.boosted, &limits.braking}) {
    FillGaps(*table, rows);
    table->resize(rows);
  }
  for (std::size_t i = 0; i < rows; ++i) {
    const float v = static_cast<float>(i + 1) * kSpeedStep;
    limits.sideways.push_back(s.tyreGrip * (kGravity + 0.5f * s.airDensity * v * v * s.downforceArea / s.mass));
  }
  return limits;
}

void Limits(const std::string& write) {
  const Redirar::Rules::CarLimits limits = Measure();
  const std::string text = Redirar::Rules::CarLimitsJson(limits).dump(2) + "\n";
  std::cout << fmt::format("top speed {:.1f} m/s ({:.0f} km/h); margin {:.0f} %\n", limits.topSpeed,
                           limits.topSpeed * 3.6f, limits.margin * 100);
  std::cout << fmt::format("boost for {:.1f} s a race\n", limits.boostSeconds);
  std::cout << "speed m/s  forward m/s²  boosted m/s²  braking m/s²  sideways m/s²\n";
  for (std::size_t i = 0; i < limits.forward.size(); ++i)
    std::cout << fmt::format("{:9.0f}  {:12.2f}  {:12.2f}  {:12.2f}  {:13.2f}\n", static_cast<float>(i) * limits.speedStep,
                             limits.forward[i], limits.boosted[i], limits.braking[i], limits.sideways[i]);
  if (write.empty()) return;
  std::ofstream out(write, std::ios::binary | std::ios::trunc);
  if (!(out << text)) throw tools::CommandError(fmt::format("cannot write {}", write));
  std::cout << "wrote " << write << "\n";
}

[[maybe_unused]] const bool registered = tools::RegisterCommand([](CLI::App& app) {
  CLI::App* car = app.add_subcommand("car", "What the game's car can do");
  car->require_subcommand(1);
  auto write = std::make_shared<std::string>();
  CLI::App* limits = car->add_subcommand("limits", "Measure the car's limits the server checks laps against");
  limits->add_option("--write", *write, "write them as JSON here (content/tracks/car-limits.json)");
  limits->add_flag_callback("--write-content", [write] { *write = Redirar::Rules::CarLimitsFile(Redirar::DefaultTracksFolder()).string(); },
                            "write them to the content's tracks folder");
  limits->callback([write] { Limits(*write); });
});

}  // namespace
