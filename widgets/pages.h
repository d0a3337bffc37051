#pragma once
// Panels shown one after the other behind a next button. The last panel says so as it
// shows (onLastPage, so its button can read differently); next on the last one ends the
// pages (onPagesEnd) and hides it.
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace Redirar {

class PagesBehaviour : public engine::BaseBehaviour {
 public:
  PagesBehaviour(engine::Button* nextButton, std::vector<engine::GameObject*> panels);

  void NextPanel();
  std::size_t Page() const { return page_; }

  engine::Button* NextButton;
  std::vector<engine::GameObject*> panels;
  engine::EventList<> onPagesEnd;
  engine::EventList<> onLastPage;

 protected:
  // The first panel alone; a single panel is the last one from the start.
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Show(std::size_t page, bool shown);
  engine::EventToken click_ = 0;
  std::size_t page_ = 0;
};

}  // namespace Redirar
