/*
 * Registers a scene with one object carrying a state machine and a Countdown. The countdown's
 * routine waits three game seconds and fires the "Go" trigger; a "DemoFinished" message then logs
 * the physics steps and quits the engine.
 */
#include "app/demo_scene.h"

#include <spdlog/spdlog.h>

#include "engine/base_behaviour.h"
#include "engine/game_object.h"
#include "engine/state_machine.h"

namespace app {
namespace {

class DemoLogState : public engine::StateObject {
 public:
  void OnStateEnter(engine::StateMachine&) override { spdlog::info("Demo: state {}", StateName()); }
};

// Counts down in game time, then tells the machine to go; the machine's timed event
// brings the demo to its end.
class Countdown : public engine::BaseBehaviour {
 public:
  explicit Countdown(engine::StateMachine& machine) : machine_(machine) {}
  bool OnMessage(const std::string& method) override {
    if (method != "DemoFinished") return false;
    spdlog::info("Demo: finished ({} physics steps in {:.2f} s of game time)", steps_, engine().time().time);
    engine().Quit();
    return true;
  }

 protected:
  void OnStart() override { StartRoutine(Run()); }
  void OnPhysicsStep() override { ++steps_; }

 private:
  engine::Routine Run() {
    for (int n = 3; n > 0; --n) {
      spdlog::info("Demo: {}", n);
      co_await engine::WaitSeconds(1);
    }
    spdlog::info("Demo: go!");
    // The routine ends here without quitting; that is left to OnMessage.
    machine_.SetTrigger("Go");
  }
  engine::StateMachine& machine_;
  int steps_ = 0;
};

}  // namespace

void RegisterDemoScene(engine::Engine& engine) {
  // Registered ahead of the scene, so the state's name is known before the callback loads the
  // machine's asset.
  engine::StateObjectRegistry::Default().Register<DemoLogState>("DemoLogState");
  engine.RegisterScene(kDemoScene, [](engine::Scene& scene) {
    engine::GameObject& demo = scene.CreateObject("Demo");
    auto& machine =
        demo.AddComponent<engine::StateMachine>(engine::StateMachineAsset::LoadResource("state_machines/demo.json"));
    // Countdown keeps a reference to the machine, so the machine is added first and must outlive
    // it.
    demo.AddComponent<Countdown>(machine);
  });
}

}  // namespace app
