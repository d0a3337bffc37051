#include "app/demo_scene.h"

#include <spdlog/spdlog.h>

#include "engine/base_behaviour.h"
#include "engine/game_object.h"

namespace app {
namespace {

class Countdown : public engine::BaseBehaviour {
 protected:
  void OnStart() override { StartRoutine(Run()); }

 private:
  engine::Routine Run() {
    for (int n = 3; n > 0; --n) {
      spdlog::info("Demo: {}", n);
      co_await engine::WaitSeconds(1);
    }
    spdlog::info("Demo: go! ({} physics steps in {:.2f} s of game time)", steps_, engine().time().time);
    co_await engine::NextFrame();
    engine().Quit();
  }
  void OnPhysicsStep() override { ++steps_; }
  int steps_ = 0;
};

}  // namespace

void RegisterDemoScene(engine::Engine& engine) {
  engine.RegisterScene(kDemoScene, [](engine::Scene& scene) { scene.CreateObject("Countdown").AddComponent<Countdown>(); });
}

}  // namespace app
