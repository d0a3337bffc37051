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
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "endrace/achievements.h"
#include "endrace/race_end_event_args.h"
#include "endrace/room_interfaces.h"
#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/liveness.h"
#include "engine/routine.h"
#include "leaderboards/leaderboard.h"
#include "model/lap_result.h"
#include "saves/cloud.h"
#include "services/achievements.h"
#include "progress/trophy.h"

class CarDataCollector;
class GameProgress;
class GameSettings;
class PlayerBehaviour;
class RaceTimeBehaviour;
class RaceTimeController;
class TracksListBehaviour;
namespace Kestrix::Saves {
class Cloud;
class Session;
}  // namespace Kestrix::Saves
namespace Redirar {
class Api;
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
namespace Vornalis::Achievements {
class Achievement;
}
class RaceStatsBehaviour;
class RewardsSystemBehaviour;

inline constexpr const char* kUploadRetryText = "Lost connection to the server. Try uploading your time again.";
// What the results say of a new time the server did not take.
inline constexpr const char* kTimeKeptText =
    "Not sent to the server: your time is kept on this device and will be sent at the next start.";
inline constexpr const char* kTimeLostText = "Not sent to the server, and your time could not be kept on this device.";
inline constexpr const char* kRewardsLaterText = "Its coins and trophies are paid when the server takes it.";
// The notice for `delivery`; empty when there is nothing to tell.
const char* DeliveryNotice(TimeDelivery delivery);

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
  AchievementReporter* achievements = nullptr;  // the results' trophy achievement; nullptr: none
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
  void DrawRaceTimeDifference();
  void LogTrophyProgress(std::uint32_t before, std::uint32_t after);
  void PopulateRaceStatsWithData(std::uint32_t nationalRank, std::uint32_t worldRank);

  // Where the procedure stands, for tests, the headless runner and the log.
  bool Running() const { return running_; }
  bool Ended() const { return result_.has_value(); }
  const std::optional<RaceEndEventArgs>& Result() const { return result_; }
  // The new time reached the server (its coins and trophies are then the server's too).
  bool TimeUploadedToServer() const { return uploadTimeDone && leaderboard && leaderboard->IsServer(); }
  bool UploadGivenUp() const { return uploadGivenUp_; }
  const std::vector<TrophyData>& Rewards() const { return rewards_; }

  EndRaceManagerData data;
  bool falseTime = false;
  bool uploadTimeDone = false;
  std::optional<TimeUploader> currentTime;
  std::unique_ptr<Leaderboard> leaderboard;
  std::unique_ptr<Kestrix::Saves::Cloud> cloud;
  std::unique_ptr<Leaderboard> keeper_;  // keeps a given-up upload on the device
  std::unique_ptr<Leaderboard> gamesServiceBoard_;  // the signed-in games-service user's boards
  std::vector<std::unique_ptr<Vornalis::Achievements::Achievement>> raceAchievements;

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }
  std::vector<Dependency> Dependencies() const override;

 private:
  engine::Routine EndRaceProcedure();
  engine::Routine EndMultiplayerRaceProcedure();
  engine::Routine EndMultiplayerProcedure();
  engine::Routine UploadTime(TimeUploader upload);
  void TryUploadTime();
  void GiveUpUpload();
  // Whether the pending uploads hold this time of the track (or a faster one).
  bool KeptForLater(std::int32_t trackId, std::int64_t totalMilliseconds) const;
  void ReportToGamesService(const TimeUploader& upload);
  engine::Routine UploadSaveFile();
  engine::Routine UpdateTrophiesPosition();
  engine::Routine NewPlayerFuel(std::uint32_t before, std::uint32_t after);
  engine::Routine FadeInAndShowEnd(const char* trigger);
  engine::Routine EndCameraAndFadeOut();
  Statistic StoredTrackStatistic() const;

  GameSettings* settings_ = nullptr;
  Redirar::Api* server_ = nullptr;
  Kestrix::Saves::Session* session_ = nullptr;
  engine::Subscriptions subscriptions_;
  bool running_ = false;
  bool uploadGivenUp_ = false;
  bool keeperDone_ = false;  // the given-up upload is in the pending uploads (or failed to be)
  bool endMultiplayerRaceRunning = false;
  bool endMultiplayerRunning = false;
  std::vector<TrophyData> rewards_;
  LapResult lap_;  // the lap the finish carried
  std::optional<RaceEndEventArgs> result_;
  engine::Liveness liveness_;
};
