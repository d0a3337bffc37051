#pragma once
// EndRaceManager turns a finished race into a result. At the finish of a solo race it
// decides whether the time is valid and new, and for a new valid time it resolves the
// trophies won, refreshes the trophy ranking, uploads the time with its splits and
// ghost (asking to retry when the upload fails), uploads the save file, refreshes the
// ranking again, hands out the new player's fuel and stores the new ghost; then it fills
// the statistics screen, reports achievements and raises RaceEnd for the results
// screens. The coins and trophies are credited by RaceEnd's handlers, after the server
// took the time. A multiplayer race uploads to the room instead, and the room's end runs
// its own procedure, never beside the race's.
//
// All of it runs as routines behind the fade overlay. Solo road:
//
//   finish ─ fade in ─ "EndRace" ─ analytics, "firstRaceTime"
//     ─ invalid or not new ────────────────────────────────┐
//     ─ new valid: rewards, ranking, upload ⟲ retry (and the games service's board),
//                  save file, ranking, fuel, ghost
//                                                          ├─ statistics, achievements
//                                                          └─ wait, fade out, RaceEnd
//
// Declining the retry does not lose the race: it is kept as a pending upload (the next
// authenticated start sends it) and the procedure goes on to the results without it.
// The results then say so, and show neither coins, trophies nor ranks that the server
// has not given: the result's `delivery` tells them what became of the time.
//
// The new time is also reported as a score to the track's board at the platform games
// service, when a user is signed in there. That board is the player's own view beside
// ours: its answer neither holds up the procedure nor asks to retry.
//
// The procedure's jobs are pieces of their own, which this class runs in order: the
// server (EndRaceUpload), what the race earns (EndRaceRewards) and what the player is
// shown (EndRaceResults). It keeps the procedure's own: whether the time is valid and
// new, the new ghost, the room's end, and RaceEnd.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "endrace/end_race_results.h"
#include "endrace/end_race_rewards.h"
#include "endrace/end_race_upload.h"
#include "endrace/race_end_event_args.h"
#include "endrace/room_interfaces.h"
#include "engine/atomic_file.h"
#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "model/lap_result.h"
#include "model/statistic.h"
#include "progress/trophy.h"

class CarDataCollector;
class GameProgress;
class GameSettings;
class PlayerBehaviour;
class RaceTimeBehaviour;
class RaceTimeController;
class TracksListBehaviour;
namespace Kestrix::Saves {
class Session;
}
namespace Redirar {
class Fade;
class FuelInitializer;
class GamesService;
class PopupsBehaviour;
}  // namespace Redirar
namespace Race {
class RaceStateMachineBehaviour;
}
namespace Tracking {
class Analytics;
}
class RaceStatsBehaviour;
class RewardsSystemBehaviour;

struct EndRaceManagerData {
  RaceTimeController* raceTimeController = nullptr;
  CarDataCollector* collector = nullptr;
  Race::RaceStateMachineBehaviour* raceStateMachine = nullptr;
  const TracksListBehaviour* tracksList = nullptr;
  RewardsSystemBehaviour* rewardsSystem = nullptr;
  PlayerBehaviour* player = nullptr;
  GameProgress* progress = nullptr;
  Tracking::Analytics* analytics = nullptr;
  Redirar::PopupsBehaviour* popups = nullptr;
  Redirar::Fade* overlay = nullptr;
  RaceStatsBehaviour* raceStats = nullptr;
  Redirar::FuelInitializer* fuelInitializer = nullptr;
  Redirar::GamesService* gamesService = nullptr;  // its boards get the new times; nullptr: none
  RoomState* multiplayer = nullptr;             // nullptr: no rooms in this game
  RoomTimeSender* sender = nullptr;
  RoomTimeFetcher* downloader = nullptr;
  RoomFinisher* finisher = nullptr;
  // The HUD's hidden fourth time panel, made when the HUD comes to life.
  std::shared_ptr<RaceTimeBehaviour*> raceTime;
  engine::GameObject* raceTimes = nullptr;  // the time panels, hidden before the fade-out
  engine::GameObject* car = nullptr;
  // Switches between the race camera (false) and the end-of-race camera (true).
  std::function<void(bool end)> setCamera;
  std::function<std::uint32_t()> fuel;  // the player's fuel, for the room result
  float waitAfterFade = 1.5f;
};

class EndRaceManager : public engine::BaseBehaviour {
 public:
  explicit EndRaceManager(EndRaceManagerData data) : data(std::move(data)) {}

  engine::Event<const RaceEndEventArgs&> RaceEnd;
  engine::EventList<> OnMultiplayerEndRace;
  engine::EventList<const MultiplayerEndData&> OnMultiplayerEnd;

  // At the finish, with the lap it carried: the procedures turn that lap into the result.
  void DoEndRace(const LapResult& lap);
  void SetFalseTime() { falseTime = true; }
  void EndMultiplayer();
  void OnRaceEnd(const RaceEndEventArgs& args) { RaceEnd.Invoke(args); }

  bool IsFirstTime() const;
  bool IsBetterTime() const;
  TrackTime RaceTime() const;
  std::string EncodeShadowCar();
  void SaveShadowCar(bool isNationalRecord, bool isWorldRecord);
  void SaveActualTime();

  // Where the procedure stands, for tests, the headless runner and the log.
  bool Running() const { return running_; }
  bool Ended() const { return result_.has_value(); }
  const std::optional<RaceEndEventArgs>& Result() const { return result_; }
  // The new time reached the server (its coins and trophies are then the server's too).
  bool TimeUploadedToServer() const { return upload_ && upload_->TimeUploadedToServer(); }
  bool UploadGivenUp() const { return upload_ && upload_->UploadGivenUp(); }
  const std::vector<TrophyData>& Rewards() const;

  EndRaceManagerData data;
  bool falseTime = false;

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override {
    subscriptions_.Clear();
    recordsBatch_.reset();
  }
  std::vector<Dependency> Dependencies() const override;

 private:
  engine::Routine EndRaceProcedure();
  engine::Routine EndMultiplayerRaceProcedure();
  engine::Routine EndMultiplayerProcedure();
  Statistic StoredTrackStatistic() const;

  GameSettings* settings_ = nullptr;
  Kestrix::Saves::Session* session_ = nullptr;
  // The procedure's three jobs, made when the scene starts from what `data` holds then.
  std::unique_ptr<EndRaceUpload> upload_;
  std::unique_ptr<EndRaceRewards> rewards_;
  std::unique_ptr<EndRaceResults> results_;
  engine::Subscriptions subscriptions_;
  bool running_ = false;
  bool endMultiplayerRaceRunning = false;
  bool endMultiplayerRunning = false;
  LapResult lap_;  // the lap the finish carried
  std::optional<RaceEndEventArgs> result_;
  // The race's records (the statistic at the finish, the pending upload, the ghosts)
  // each go to disk atomically as they are made; their directories are flushed once,
  // when the procedure is done (or the scene goes).
  std::optional<engine::DirectorySyncBatch> recordsBatch_;
};
