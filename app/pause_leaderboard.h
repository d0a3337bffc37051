#pragma once
// The leaderboard page of the race's pause menu: the raced track's board, world or
// national as the pause menu's leaderboard states choose (their tab is the frame's
// active tab), over the paused race. It shows while the pause frame's content is
// "Leaderboard" and reloads when the tab changes.
#include <string>

#include "engine/base_behaviour.h"
#include "engine/scene.h"

class LeaderboardBehaviour;
class LeaderboardsListBehaviour;
class TracksListBehaviour;
namespace engine {
class StateMachine;
}
namespace Race {
class MenuScreenFrame;
}

namespace Redirar {

class PauseLeaderboardPage : public engine::BaseBehaviour {
 public:
  PauseLeaderboardPage(Race::MenuScreenFrame* frame, engine::GameObject* page, LeaderboardBehaviour* board,
                       engine::StateMachine* machine)
      : frame(frame), page(page), board(board), machine(machine) {}

  Race::MenuScreenFrame* frame;
  engine::GameObject* page;
  LeaderboardBehaviour* board;
  engine::StateMachine* machine;

 protected:
  void OnLateFrame() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"frame", frame != nullptr}, {"page", page != nullptr}, {"board", board != nullptr}};
  }

 private:
  std::string shownTab_;
};

// Builds the page on the pause menu's canvas of a race scene.
void AddPauseLeaderboard(engine::Scene& scene, engine::GameObject& pauseCanvas, Race::MenuScreenFrame& frame,
                         engine::StateMachine& machine, const TracksListBehaviour& tracks);

}  // namespace Redirar
