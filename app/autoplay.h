#pragma once
// A scripted player for smoke and reliability runs: it plays the game through its UI the
// way a person does, pressing the buttons a player presses, found on screen by their
// object names or their texts (a button counts only when it responds and is the top-most
// thing at its centre, so a popup or a hidden screen stops it as it stops a player).
//
// After the rounds it spends the coins they earned on a decal in the car customizer,
// confirms it and goes back, which saves the look ("customized: ..." lines); its screens
// are "Customizer" and the view ("CustomizerDecals"), and a window pictures the car from
// a second angle ("Customizer-Orbited").
//
// One round: main menu, Race, the first open level, an open track (the next one each
// round), its detail, the race button; the autopilot drives; through the trophy splash
// (when the race beat trophies) to the statistics, where it notes the time shown and
// goes back to the main menu. After the rounds it buys a locked track with the coins the
// trophies paid ("unlock: ..."), races it, and pages through that track's leaderboard
// ("leaderboard: ..."). It prints "screen: NAME" for every screen it sees entered
// (menu screens by their state, a track scene by its name, the splash as "TrophySplash",
// the statistics as "Results" once slid into place, and on the tour the lap analysis the
// statistics open as "LapAnalysis") and one "race: ..." line per race.
//
// A run is a list of steps, each waiting for its moment and acting once, with its own
// time limit; a screen added later joins with a step or two (AddStep). Popups that only
// explain something ("next", "Got it", "OK") are answered on the way, as a player would.
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/event.h"

namespace engine {
class Button;
}

namespace app {

class Autoplay {
 public:
  // What a step's act returns: not yet (try again next frame), done, or failed with a reason.
  struct Outcome {
    enum class Kind { Wait, Done, Failed } kind = Kind::Wait;
    std::string reason;
    static Outcome Wait() { return {}; }
    static Outcome Done() { return {Kind::Done, ""}; }
    static Outcome Fail(std::string why) { return {Kind::Failed, std::move(why)}; }
  };
  struct Step {
    std::string description;
    std::function<Outcome(Autoplay&)> act;
    double timeLimit = 30;  // wall-clock seconds
  };

  // It starts by going through the start-up when the game opens on it: a country, a
  // nickname and the new-player answers, as a first launch asks. With `tour`, it then
  // visits every menu screen and comes back from each.
  Autoplay(engine::Engine& engine, int rounds, std::ostream& out, bool tour = false);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  void AddStep(Step step) { steps_.push_back(std::move(step)); }
  // A multiplayer room, as a player goes through one (racing for the trophies the
  // multiplayer tile asks for first, when short of them): the multiplayer screen, a room
  // found, the lobby until the race window opens, the room's track raced (the autopilot
  // drives; one run), the lobby after the run, the results splash and the final
  // standings, which it prints as "Standings:" lines, then back to the main menu.
  void AddRoom();

  // Frames to stay on a newly entered screen before acting (a window shows it meanwhile).
  int framesOnScreen = 0;
  // Ends the run, as a success, once this screen has been shown (and pictured); "" for none.
  std::string stopAt;
  // Checks every screen's layout as it is shown (and once more 60 frames in, so set
  // framesOnScreen to stay that long): "layout
  // checked: SCREEN" once per screen, and "layout fault: SCREEN: ..." for each text or
  // control outside its panel or the window.
  bool checkLayout = false;
  const std::vector<std::string>& LayoutFaults() const { return layoutFaults_; }
  // Where to save a picture of each screen entered ("<dir>/<screen>.png"); empty for none.
  std::string screenshotDirectory;
  // The picture the window should save after drawing this frame, or "" (the window asks).
  std::string ScreenshotDue();
  // Asks for a picture of what is shown now, named `name` (with a screenshot directory).
  void Picture(const std::string& name);

  bool Finished() const { return finished_; }
  bool Succeeded() const { return finished_ && failure_.empty(); }
  const std::string& Failure() const { return failure_; }
  int RacesRun() const { return races_; }

  // --- for steps
  engine::Engine& Engine() { return engine_; }
  // The current menu screen (the main menu's state), or "" outside the menu.
  std::string MenuScreen() const;
  // A button the player can press now whose object name or caption is `nameOrText`.
  engine::Button* FindButton(const std::string& nameOrText) const;
  std::vector<engine::Button*> PressableButtons() const;
  // The same, only among the descendants of the object named `ancestor`.
  engine::Button* FindButtonIn(const std::string& ancestor, const std::string& nameOrText) const;
  // The caption of the shown button called `name`, pressable or not ("" when none).
  std::string CaptionOf(const std::string& name) const;
  // The open popup panel of that name, or nullptr.
  engine::GameObject* OpenPopup(const std::string& name) const;
  // Presses it as a tap does; false when it does not respond.
  bool Press(engine::Button& button);
  // The caption of a button (its child texts joined), for matching and for the log.
  static std::string Caption(const engine::Button& button);
  // Races one more round (`round` picks its track) before the running step, which then
  // comes again.
  void RaceFirst(int round);
  std::ostream& Out() { return out_; }
  void CountRace() { ++races_; }
  int Round() const { return round_; }
  // The screen now shown, as the "screen:" lines name it.
  const std::string& Screen() const { return lastScreen_; }
  // How often this screen (or question) has come up so far.
  int TimesSeen(const std::string& screen) const {
    const auto it = seen_.find(screen);
    return it == seen_.end() ? 0 : it->second;
  }
  // Frames since the screen (or question) now shown came up.
  int FramesOnScreen() const { return framesSinceScreen_; }

 private:
  void Tick();
  void NoteScreen();
  void CheckLayout(const std::string& screen);
  void AddRound(int round);
  void AddTour();
  // Fuel and free coins for watched adverts.
  void AddAdvertRewards();
  // After the rounds: a locked track bought with the coins the races earned (when they
  // cover one), raced, and its leaderboard paged through.
  void AddUnlockRaceAndBoard();
  // Then the top row of that board pressed, its lap watched in the replay viewer for a
  // moment ("watched: ..."), pictured ("TrackLeaderboards-LapChoice", "Replay"), and back.
  void AddWatchALap(std::shared_ptr<std::string> track);
  // From the main menu to the board of the track named in `track` (filled in by then).
  void AddTrackBoard(std::shared_ptr<std::string> track);
  void AddSignIn();
  void AddCustomization();
  void AddShopping();
  std::string nickname_;
  std::string lobbyLine_;
  bool AnswerExplanations();

  engine::Engine& engine_;
  std::ostream& out_;
  bool tour_ = false;
  engine::EventToken token_ = 0;
  std::vector<Step> steps_;
  std::vector<Step> queued_;  // to run before the current step
  std::size_t current_ = 0;
  double stepTime_ = 0;
  double lastClock_ = 0;
  std::string lastScreen_;
  std::string failure_;
  bool finished_ = false;
  int races_ = 0;
  int round_ = 0;
  int framesSinceScreen_ = 0;
  std::string shotDue_;
  std::vector<std::string> shot_;
  std::vector<std::string> laidOut_, layoutFaults_;
  std::map<std::string, int> seen_;
};

}  // namespace app
