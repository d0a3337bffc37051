#pragma once
// A menu-screen frame as the race's pause menu and statistics use it: a header, a
// content page chosen by name, header and footer proportions, back and accept buttons
// and, on the statistics frame, a row of named buttons. The menus' own frame takes
// this place once the menu screens exist; the race only needs these settings kept.
#include <string>
#include <vector>

#include "engine/component.h"

namespace Race {

class MenuScreenFrame : public engine::Component {
 public:
  bool headerShown = true;
  std::string content;
  float headerHeight = 0.2083f;
  float footerHeight = 0.10625f;
  bool backButton = false;
  bool acceptButton = false;
  std::vector<std::string> raceStatsButtons;
  std::string activeTab;  // the leaderboard tab marked active, empty for none
};

}  // namespace Race
