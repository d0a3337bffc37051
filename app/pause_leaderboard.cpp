/*
 * Builds the page once, hidden, on the pause canvas and then keeps it in step with the pause
 * frame. Each late frame the behaviour compares the frame's content and active tab with what it
 * last showed, and touches the board only on a difference. Buttons never change the board
 * directly: they fire triggers on the state machine, and the result comes back through the frame.
 */
#include "app/pause_leaderboard.h"

#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "leaderboards/leaderboard_screen.h"
#include "widgets/menu_style.h"
#include "race/menu_screen_frame.h"

namespace Redirar {

using namespace MenuStyle;

void PauseLeaderboardPage::OnLateFrame() {
  const bool wanted = frame->content == "Leaderboard" && !frame->activeTab.empty();
  if (page->ActiveSelf() != wanted) page->SetActive(wanted);
  if (!wanted) {
    // Forgetting the tab makes the next opening count as a change, so the board reloads even when
    // the same tab comes back.
    shownTab_.clear();
    return;
  }
  if (frame->activeTab == shownTab_) return;
  shownTab_ = frame->activeTab;
  // Any tab name other than "local" selects the global board.
  const bool local = shownTab_ == "local";
  board->ShowButtonAsActive(local ? board->local : board->global);
  board->ShowButtonAsNotActive(local ? board->global : board->local);
  const int trackId = machine ? machine->GetInteger("TrackID") : 0;
  std::string name;
  // A failed track lookup costs only the title, which stays empty; the rows are still requested
  // below.
  try {
    if (board->tracksList) name = board->tracksList->getTrack(trackId).name;
  } catch (const std::exception&) {
  }
  board->SetTitle(name);
  if (board->leaderboardList) board->Reload(board->leaderboardList->getTrackProvider(trackId));
}

void AddPauseLeaderboard(engine::Scene& scene, engine::GameObject& pauseCanvas, Race::MenuScreenFrame& frame,
                         engine::StateMachine& machine, const TracksListBehaviour& tracks) {
  engine::Image& page = Panel(scene, pauseCanvas, "LeaderboardPage", kBackground, 0);
  auto& list = page.gameObject().AddComponent<LeaderboardsListBehaviour>(&tracks, "track");
  LeaderboardScreenOptions options;
  options.machine = &machine;
  options.leaderboardList = &list;
  options.tracks = &tracks;
  options.pointsTab = false;
  options.count = 20;
  options.fire = [&machine](const std::string& trigger) { machine.SetTrigger(trigger); };
  LeaderboardScreenParts parts = BuildLeaderboardScreen(scene, page.gameObject(), options);
  parts.leaderboard->SetValueTitle("Time");
  parts.leaderboard->SetTabCaptions("World times", "National times");
  engine::Button& back = Button(scene, page.gameObject(), "Back", "◀  Back", kCardRaised, 20);
  Place(back.gameObject(), {1, 1}, {1, 1}, {1, 1}, {-48, -74}, {180, 44});
  back.onClick.Subscribe([&machine] { machine.SetTrigger("Back"); });
  // Starts hidden; OnLateFrame turns it on once the frame asks for it.
  page.gameObject().SetActive(false);
  pauseCanvas.AddComponent<PauseLeaderboardPage>(&frame, &page.gameObject(), parts.leaderboard, &machine);
}

}  // namespace Redirar
