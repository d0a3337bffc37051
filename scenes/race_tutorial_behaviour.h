#pragma once
// The first-lap tutorial: pages over a frozen race the first time a player races. When
// the last page is done the race runs, the step is marked completed and the tutorial goes.
// The game is silent while the pages are up; the volume comes back as the pages go, or
// when the tutorial goes with its scene, so a quit race never leaves the game mute.
#include <functional>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/routine.h"

namespace engine {
class Canvas;
class Text;
}  // namespace engine
namespace Redirar {
class PagesBehaviour;
class Tutorial;
}
class GameProgress;

namespace Race {

class RaceTutorialBehaviour : public engine::BaseBehaviour {
 public:
  RaceTutorialBehaviour(Redirar::PagesBehaviour* pages, engine::Text* nextLabel, engine::Canvas* canvas,
                        Redirar::Tutorial* tutorial, std::function<void()> persist, GameProgress* progress)
      : pages(pages), nextLabel(nextLabel), canvas(canvas), tutorial(tutorial), persist(std::move(persist)),
        progress(progress) {}

  Redirar::PagesBehaviour* pages;
  engine::Text* nextLabel;  // the pages' next button's caption: "ok, race!" on the last page
  engine::Canvas* canvas;
  Redirar::Tutorial* tutorial;  // the player's steps
  std::function<void()> persist;
  GameProgress* progress;  // the first steps' milestones

 protected:
  void OnStart() override;
  void OnDestroy() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"pages", pages != nullptr}, {"player tutorial", tutorial != nullptr}};
  }

 private:
  engine::Routine FreezeSoon();
  void End();
  void RestoreVolume();
  engine::Subscriptions subscriptions_;
  float volume_ = 1;
  bool muted_ = false;
};

}  // namespace Race
