/*
 * Steps through a list of panels by an index that the next button advances, firing one event when
 * the last panel shows and another when the button is pressed on it.
 */
#include "widgets/pages.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"

namespace Redirar {

PagesBehaviour::PagesBehaviour(engine::Button* nextButton, std::vector<engine::GameObject*> panels)
    : NextButton(nextButton), panels(std::move(panels)) {
  // The handler captures this, so OnDestroy has to unsubscribe it with the token kept here.
  if (NextButton) click_ = NextButton->onClick.Subscribe([this] { NextPanel(); });
}

void PagesBehaviour::OnDestroy() {
  if (NextButton) NextButton->onClick.Unsubscribe(click_);
}

void PagesBehaviour::Show(std::size_t page, bool shown) {
  // A null panel is skipped but still counts as a page.
  if (page < panels.size() && panels[page]) panels[page]->SetActive(shown);
}

void PagesBehaviour::OnStart() {
  for (std::size_t i = 0; i < panels.size(); ++i) Show(i, i == page_);
  if (page_ + 1 == panels.size()) onLastPage.Invoke();
}

void PagesBehaviour::NextPanel() {
  // Adding to the index instead of subtracting from size() keeps an empty list from wrapping
  // around.
  if (page_ + 1 >= panels.size()) {
    Show(page_, false);
    onPagesEnd.Invoke();
    return;
  }
  Show(page_, false);
  ++page_;
  Show(page_, true);
  if (page_ + 1 == panels.size()) onLastPage.Invoke();
}

}  // namespace Redirar
