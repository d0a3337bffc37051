#pragma once
// The first-lap tutorial: pages over a frozen race the first time a player races. When
// the last page is done the race runs, the step is marked completed and the tutorial goes.
#include <functional>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/routine.h"

namespace engine {
class Canvas;
class Text;
}  // namespace engine
namespace Redirar {
class Tutorial;
}

namespace Race {

// Pages of text with a next button; the last page's button reads "ok, race!".
class TutorialPages : public engine::BaseBehaviour {
 public:
  TutorialPages(std::vector<std::string> pages, engine::Text* body, engine::Text* nextLabel)
      : pages_(std::move(pages)), body_(body), nextLabel_(nextLabel) {}
  void Next();
  int Page() const { return page_; }
  engine::Event<> onLastPage;
  engine::Event<> onEnd;

 protected:
  void OnStart() override { Show(); }

 private:
  void Show();
  std::vector<std::string> pages_;
  engine::Text* body_;
  engine::Text* nextLabel_;
  int page_ = 0;
};

class RaceTutorialBehaviour : public engine::BaseBehaviour {
 public:
  RaceTutorialBehaviour(TutorialPages* pages, engine::Canvas* canvas, Redirar::Tutorial* tutorial,
                        std::function<void()> persist)
      : pages(pages), canvas(canvas), tutorial(tutorial), persist(std::move(persist)) {}

  TutorialPages* pages;
  engine::Canvas* canvas;
  Redirar::Tutorial* tutorial;  // the player's steps
  std::function<void()> persist;

 protected:
  void OnStart() override;
  void OnDestroy() override { subscriptions_.Clear(); }
  std::vector<Dependency> Dependencies() const override {
    return {{"pages", pages != nullptr}, {"player tutorial", tutorial != nullptr}};
  }

 private:
  engine::Routine FreezeSoon();
  void End();
  engine::Subscriptions subscriptions_;
};

}  // namespace Race
