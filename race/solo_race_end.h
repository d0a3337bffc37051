#pragma once
// The end of a solo race until the full end-of-race procedure (results, uploads,
// rewards) exists: at the finish a valid time replaces a slower stored best (and its
// ghost becomes the player-best ghost), a valid
// race after the false-start explanation completes that tutorial step, the results
// panel shows the time, and the race state machine goes to its ended state.
#include <functional>

#include "engine/base_behaviour.h"
#include "engine/event.h"

class RaceTimeController;
class CarDataCollector;
namespace engine {
class Text;
}
namespace Redirar {
class Tutorial;
}

namespace Race {

class RaceStateMachineBehaviour;

class SoloRaceEnd : public engine::BaseBehaviour {
 public:
  SoloRaceEnd(RaceTimeController* clock, CarDataCollector* collector, RaceStateMachineBehaviour* machine,
              engine::Text* resultText, Redirar::Tutorial* tutorial, std::function<void()> persist)
      : clock(clock), collector(collector), machine(machine), resultText(resultText), tutorial(tutorial),
        persist(std::move(persist)) {}

  void Finish();
  bool Ended() const { return ended_; }
  RaceTimeController* clock;
  CarDataCollector* collector;
  RaceStateMachineBehaviour* machine;
  engine::Text* resultText;
  Redirar::Tutorial* tutorial;
  std::function<void()> persist;

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  bool ended_ = false;
  engine::Subscriptions subscriptions_;
};

}  // namespace Race
