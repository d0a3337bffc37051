#pragma once
// What the player is shown of a finished race: the HUD's time panel with the time against
// the one to beat, the fade over the race and the trigger that brings the results up,
// the end-of-race camera with the fade out, and the statistics screen's times, reaction,
// top speed, penalties, next goal and ranks, with what became of a new time the server
// did not take.
#include <cstdint>
#include <functional>
#include <memory>

#include "endrace/race_end_event_args.h"
#include "engine/routine.h"
#include "model/lap_result.h"
#include "model/track_time.h"

class GameSettings;
class RaceStatsBehaviour;
class RaceTimeBehaviour;
class RoomState;
class TracksListBehaviour;
namespace engine {
class GameObject;
}
namespace Race {
class RaceStateMachineBehaviour;
}
namespace Redirar {
class Fade;
}

// What the results say of a new time the server did not take.
inline constexpr const char* kTimeKeptText =
    "Not sent to the server: your time is kept on this device and will be sent at the next start.";
inline constexpr const char* kTimeLostText = "Not sent to the server, and your time could not be kept on this device.";
inline constexpr const char* kRewardsLaterText = "Its coins and trophies are paid when the server takes it.";
// The notice for `delivery`; empty when there is nothing to tell.
const char* DeliveryNotice(TimeDelivery delivery);

struct EndRaceResultsData {
  Redirar::Fade* overlay = nullptr;
  Race::RaceStateMachineBehaviour* raceStateMachine = nullptr;
  RaceStatsBehaviour* raceStats = nullptr;
  const TracksListBehaviour* tracksList = nullptr;  // the next goal's trophy times
  // The HUD's hidden fourth time panel, made when the HUD comes to life.
  std::shared_ptr<RaceTimeBehaviour*> raceTime;
  engine::GameObject* raceTimes = nullptr;  // the time panels, hidden before the fade-out
  // Switches between the race camera (false) and the end-of-race camera (true).
  std::function<void(bool end)> setCamera;
  float waitAfterFade = 1.5f;
};

class EndRaceResults {
 public:
  EndRaceResults(GameSettings& settings, EndRaceResultsData data) : data(std::move(data)), settings_(&settings) {}

  // The lap's time against `reference` (empty: the time itself), red when slower; when
  // faster, green, or in the world record's colour ahead of the leader of `room` (the
  // room the race is for; nullptr for a solo race).
  void DrawRaceTimeDifference(const LapResult& lap, TrackTime reference, const RoomState* room);
  // The fade over the race, then `trigger` for the race's state machine.
  engine::Routine FadeInAndShowEnd(const char* trigger);
  engine::Routine EndCameraAndFadeOut();
  // The statistics screen for `lap`, with the track's ranks as they stood before the race.
  void PopulateRaceStatsWithData(const LapResult& lap, std::uint32_t nationalRank, std::uint32_t worldRank,
                                 bool falseTime);
  // The statistics screen's notice of what became of the lap's time at the server; a
  // time kept on the device is the device's best from now on.
  void ShowDelivery(TimeDelivery delivery, const LapResult& lap, bool falseTime);

  EndRaceResultsData data;

 private:
  GameSettings* settings_;
};
