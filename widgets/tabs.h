#pragma once
// Tabs over panes: one pane shows at a time, and its tab wears the active colours. The
// tab's normal, highlighted and pressed colours all become its background, so a tab
// reads the same under the pointer; its label takes the matching text colour.
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/math.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace Redirar {

class TabsBehaviour : public engine::BaseBehaviour {
 public:
  // `tabs` and `panes` in the same order; each tab's click shows its pane.
  TabsBehaviour(std::vector<engine::Button*> tabs, std::vector<engine::GameObject*> panes);

  void ActivateAll();
  // Only pane `index` active; an index past the panes shows none.
  void ChangeTab(std::size_t index);
  std::size_t Current() const { return current_; }

  std::vector<engine::Button*> tabs;
  std::vector<engine::GameObject*> panes;
  engine::Color ActiveNavBackground{0.98f, 0.82f, 0.3f, 1};
  engine::Color ActiveNavColor{0.06f, 0.08f, 0.12f, 1};
  engine::Color NavBackground{0.16f, 0.2f, 0.28f, 1};
  engine::Color NavColor{0.85f, 0.88f, 0.93f, 1};

 protected:
  void OnDestroy() override;

 private:
  std::vector<engine::EventToken> clicks_;
  std::size_t current_ = 0;
};

}  // namespace Redirar
