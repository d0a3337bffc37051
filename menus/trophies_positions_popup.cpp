/*
 * Builds the ranking popup once and refills it at each opening. The builder makes a tab and a pane
 * for the world and for the nation, then hands their labels and buttons to the behaviour as plain
 * pointers. Opening writes the texts, replaces the button actions and selects the first tab.
 */
#include "menus/trophies_positions_popup.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "widgets/popup_builders.h"
#include "widgets/tabs.h"
#include "widgets/ui_builders.h"

namespace Redirar {

void TrophiesPositionsPopupBehaviour::Open(const TrackRank& world, const TrackRank& national,
                                           std::uint32_t worldCount, std::uint32_t nationalCount,
                                           std::function<void()> onClose) {
  if (worldRank) worldRank->text = world.ToPlacement();
  if (nationalRank) nationalRank->text = national.ToPlacement();
  // A count of 0 gets a sentence of its own; other counts borrow TrackPrice's number formatting.
  auto players = [](std::uint32_t n) {
    return n == 0 ? std::string("No driver ranked yet") : "of " + TrackPrice(n).ToString() + " drivers";
  };
  if (worldPlayers) worldPlayers->text = players(worldCount);
  if (nationalPlayers) nationalPlayers->text = players(nationalCount);
  for (engine::Button* b : {close, accept}) {
    if (!b) continue;
    // Actions of an earlier opening are dropped, or one press would run them as well. An empty
    // onClose leaves both buttons without an added action.
    b->onClickAdded.Clear();
    if (onClose) b->onClickAdded.Subscribe(onClose);
  }
  // After the opening: the labels take their look as they come to life, and the tabs'
  // colours go over it.
  BasePopupBehaviour::Open();
  if (tabs) tabs->ChangeTab(0);
}

TrophiesPositionsPopupBehaviour& BuildTrophiesPositionsPopup(engine::Scene& scene, engine::GameObject& parent) {
  PopupFrame f = AddPopupFrame(scene, parent, "TrophiesPositionsPopup", {640, 400}, "Your trophies rank");
  std::vector<engine::Button*> tabButtons;
  std::vector<engine::GameObject*> panes;
  // Index 0 is the world and 1 the nation, here and in the tab and pane lists, so the four must
  // keep the same order.
  engine::Text* ranks[2] = {nullptr, nullptr};
  engine::Text* players[2] = {nullptr, nullptr};
  const char* names[2] = {"World", "National"};
  for (int i = 0; i < 2; ++i) {
    // Centres 220 apart and a width of 200 leave a gap of 20 between the tabs.
    engine::Button& tab = Race::AddButton(scene, *f.panel, std::string(names[i]) + "Tab", names[i], {0.5f, 1},
                                          {i == 0 ? -110.0f : 110.0f, -110}, {200, 48});
    // The tabs' colours are their tints, so the picture under them stays white.
    if (auto* image = tab.gameObject().GetComponent<engine::Image>()) image->SetColor(engine::Color::White());
    tabButtons.push_back(&tab);
    // Both panes take the same rectangle, so the tabs have to decide which one is seen.
    engine::GameObject& pane = Race::AddPanel(scene, f.panel, std::string(names[i]) + "Pane", {0.5f, 0.5f},
                                              {0, -25}, {560, 110}, {1, 1, 1, 0.06f});
    ranks[i] = &Race::AddLabel(scene, pane, "Rank", {0.5f, 0.5f}, {0, 14}, {540, 60}, 52);
    ranks[i]->bold = true;
    players[i] = &Race::AddLabel(scene, pane, "Players", {0.5f, 0.5f}, {0, -34}, {540, 28}, 20);
    players[i]->SetColor({0.7f, 0.74f, 0.8f, 1});
    panes.push_back(&pane);
  }
  engine::Button& accept = AddPopupButton(scene, *f.panel, "Ok", "OK", 0);
  engine::Button& close = Race::AddButton(scene, *f.panel, "Close", "X", {1, 1}, {-30, -30}, {44, 44});
  // The tabs come before the popup behaviour, whose constructor takes their address.
  auto& tabs = f.panel->AddComponent<TabsBehaviour>(tabButtons, panes);
  auto& popup =
      f.panel->AddComponent<TrophiesPositionsPopupBehaviour>(ranks[0], ranks[1], &close, &accept, &tabs);
  // These two labels are not constructor arguments; while they are null, Open skips the driver
  // counts.
  popup.worldPlayers = players[0];
  popup.nationalPlayers = players[1];
  popup.defaultButton = popup.cancelButton = &accept;
  return popup;
}

}  // namespace Redirar
