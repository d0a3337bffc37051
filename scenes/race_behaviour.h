#pragma once
// Which catalogue track the race scene is: RaceBehaviour looks it up by the scene's name
// on start and answers the race's questions about it (best time, trophy times, level).
#include <memory>
#include <optional>

#include "engine/base_behaviour.h"
#include "progress/track_catalogue.h"
#include "model/track_time.h"

class RaceController {
 public:
  explicit RaceController(const TracksList& tracks) : tracks(tracks) {}
  // Throws UnknownTrackScene for a scene the catalogue does not hold.
  void onLoad(const std::string& sceneName) { track = tracks.getTrackByScene(sceneName); }

  const TracksList& tracks;
  std::optional<TrackData> track;
};

class RaceBehaviour : public engine::BaseBehaviour {
 public:
  explicit RaceBehaviour(const TracksListBehaviour* tracksList) : tracksList(tracksList) {}

  TrackTime getBestTime() const;
  TrackTrophyTimes getTrophyTimes() const;
  std::uint32_t getDifficultyId() const;
  const RaceController* Controller() const { return controller.get(); }

  const TracksListBehaviour* tracksList;

 protected:
  void OnStart() override;
  std::vector<Dependency> Dependencies() const override { return {{"tracksList", tracksList != nullptr}}; }

 private:
  std::unique_ptr<RaceController> controller;
};
