/*
 * Turns tab clicks into ChangeTab calls, which set every pane and repaint every tab from one
 * index. Nothing is shown or painted until the first such call, so the owner picks the opening
 * tab.
 */
#include "widgets/tabs.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

namespace Redirar {

TabsBehaviour::TabsBehaviour(std::vector<engine::Button*> tabs, std::vector<engine::GameObject*> panes)
    : tabs(std::move(tabs)), panes(std::move(panes)) {
  // A null tab stores 0 as its token, so that clicks_[i] still belongs to tabs[i] in OnDestroy.
  // The parameters are already moved from here, hence this->tabs.
  for (std::size_t i = 0; i < this->tabs.size(); ++i)
    clicks_.push_back(this->tabs[i] ? this->tabs[i]->onClick.Subscribe([this, i] { ChangeTab(i); }) : 0);
}

void TabsBehaviour::OnDestroy() {
  for (std::size_t i = 0; i < tabs.size() && i < clicks_.size(); ++i)
    if (tabs[i]) tabs[i]->onClick.Unsubscribe(clicks_[i]);
  clicks_.clear();
}

// Leaves current_ and the tab colours as they were.
void TabsBehaviour::ActivateAll() {
  for (engine::GameObject* pane : panes)
    if (pane) pane->SetActive(true);
}

void TabsBehaviour::ChangeTab(std::size_t index) {
  current_ = index;
  for (std::size_t i = 0; i < panes.size(); ++i)
    if (panes[i]) panes[i]->SetActive(i == index);
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    engine::Button* tab = tabs[i];
    if (!tab) continue;
    const bool active = i == index;
    engine::ColorBlock colors = tab->Colors();
    colors.normal = colors.highlighted = colors.pressed = active ? ActiveNavBackground : NavBackground;
    tab->SetColors(colors);
    if (auto* label = tab->gameObject().GetComponentInChildren<engine::Text>())
      label->SetColor(active ? ActiveNavColor : NavColor);
  }
}

}  // namespace Redirar
