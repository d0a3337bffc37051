#pragma once
// The Track screen: what the player has done on one track and the button that races it.
// It shows the track's outline, name, the four trophy times with the ones the best time
// holds ticked, the best time, the world and national ranks and records, and the next
// trophy to reach. The race button carries the entry fee in its fuel marker once the
// first lap is behind the player (the first race is free). On a track the player has
// not unlocked, the same button offers the unlock for the level's track price, with the
// unlocks' confirmation; once bought, the screen shows the open track.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base_behaviour.h"
#include "menus/tracks_behaviour.h"
#include "progress/track_catalogue.h"

namespace engine {
class Scene;
class Button;
class Polyline;
class Text;
}  // namespace engine

namespace Kestrix {
class UnlockBehaviour;
}

namespace Redirar {

class MenuStateMachine;
class MenuPlayer;
class TrackTrophyBehaviour;

struct TrackDetailTexts {
  engine::Text* trackName = nullptr;
  engine::Text* personalBest = nullptr;
  engine::Text* nationalRank = nullptr;
  engine::Text* worldRank = nullptr;
  engine::Text* nationalRecord = nullptr;
  engine::Text* worldRecord = nullptr;
  engine::Text* nextTrophy = nullptr;
  engine::Text* trophyTimes[4] = {};  // bronze .. platinum
  engine::Text* trophyMarks[4] = {};
  engine::Text* fee = nullptr;
  engine::GameObject* feeMarker = nullptr;  // shown where the race costs fuel
  engine::Text* start = nullptr;            // the race button's caption
};

class TrackDetailBehaviour : public engine::BaseBehaviour {
 public:
  // What the race button does with the chosen track (the scene loader's track load).
  using StartRace = std::function<void(const TrackData&)>;
  // The ghost settings popup for the track's best (the ghosts' own popup, when built).
  using OpenGhosts = std::function<void(const TrackData&, TrackTime personalBest)>;

  TrackDetailBehaviour(MenuStateMachine* machine, MenuPlayer* player, TrackTrophyBehaviour* trophy,
                       engine::Polyline* preview, TrackDetailTexts texts, engine::Button* leaderboardButton,
                       engine::Button* ghostsButton, engine::Button* startButton, TrackOutlines outlines)
      : machine(machine), player(player), trophy(trophy), preview(preview), texts(texts),
        leaderboardButton(leaderboardButton), ghostsButton(ghostsButton), startButton(startButton),
        outlines(std::move(outlines)) {}

  // Throws UnknownTrack for a track the catalogue does not enable, leaving the screen as it was.
  void SetDetails(std::int32_t trackId);
  const TrackData& Track() const { return track_; }

  MenuStateMachine* machine;
  MenuPlayer* player;
  TrackTrophyBehaviour* trophy;
  engine::Polyline* preview;
  TrackDetailTexts texts;
  engine::Button* leaderboardButton;
  engine::Button* ghostsButton;
  engine::Button* startButton;
  TrackOutlines outlines;
  std::string trackNameFormat = "{0}";
  std::uint32_t entryFee = 1;
  StartRace startRace;
  OpenGhosts openGhosts;
  // Buys a locked track; without it the race button of a locked track leads to the shop.
  Kestrix::UnlockBehaviour* unlocker = nullptr;
  // Whether the first-lap tutorial step is done; unset: it is.
  std::function<bool()> firstLapDone;

 protected:
  std::vector<Dependency> Dependencies() const override {
    return {{"machine", machine != nullptr}, {"player", player != nullptr}, {"trophy", trophy != nullptr},
            {"startButton", startButton != nullptr}, {"trackName", texts.trackName != nullptr}};
  }

 private:
  TrackData track_;
};

// The race button's caption and its fuel marker (a badge at its right end).
void AddRaceButtonMarker(engine::Scene& scene, engine::Button& start, TrackDetailTexts& texts);

}  // namespace Redirar
