#pragma once
// The end of a solo race until the full end-of-race procedure (results, uploads,
// rewards) exists: at the finish a valid time replaces a slower stored best (and its
// ghost becomes the player-best ghost), a valid
// race after the false-start explanation completes that tutorial step, the results
// panel shows the time, the HUD's hidden fourth panel shows the difference to the best,
// and the race state machine goes to its ended state.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "services/achievements.h"

class RaceTimeController;
class RaceTimeBehaviour;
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
  // The fourth time panel: the race time against the best, shown at the finish.
  void DrawRaceTimeDifference(float time, float best);
  RaceTimeController* clock;
  CarDataCollector* collector;
  RaceStateMachineBehaviour* machine;
  engine::Text* resultText;
  Redirar::Tutorial* tutorial;
  std::function<void()> persist;
  RaceTimeBehaviour* raceTime = nullptr;  // the HUD's finish panel
  // Game seconds between the finish and the results, while the car brakes to a stop and
  // the HUD shows the difference to the best.
  float resultsDelay = 2.0f;
  // What the finished race reports to analytics besides its times.
  std::string trackName;
  std::int32_t controlsScheme = 0;
  std::int32_t speedUnit = 0;  // the options' unit of the recorded top speed

 protected:
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  engine::Routine ShowResultsLater();
  engine::Routine ReportAchievements(Vornalis::Achievements::FinishedRaceData data);
  std::vector<std::unique_ptr<Vornalis::Achievements::Achievement>> achievements_;
  bool ended_ = false;
  engine::Subscriptions subscriptions_;
};

}  // namespace Race
