#pragma once
// A finished solo race's new time on its way to the server: the time with its splits
// and ghost, asking to retry when the upload fails (declined, the race is kept on the
// device as a pending upload, which the next authenticated start sends); the save file;
// the trophy ranking, asked for before the upload and after; and the new time as a
// score on the track's board at the platform games service, when a user is signed in
// there, whose answer neither holds anything up nor asks to retry.
//
// Afterwards it tells what became of the time (TimeDelivery): the server took it, it
// waits on the device for the next start, or it could not be kept there either.
//
// Its routines run on the component that made it, and end with it.
#include <memory>
#include <optional>

#include "endrace/race_end_event_args.h"
#include "engine/liveness.h"
#include "engine/routine.h"
#include "leaderboards/leaderboard.h"

class GameSettings;
class TracksListBehaviour;
namespace engine {
class Component;
}
namespace Kestrix::Saves {
class Cloud;
}
namespace Redirar {
class Api;
class GamesService;
class PopupsBehaviour;
}  // namespace Redirar
namespace Tracking {
class Analytics;
}

inline constexpr const char* kUploadRetryText = "Lost connection to the server. Try uploading your time again.";

struct EndRaceUploadData {
  const TracksListBehaviour* tracksList = nullptr;  // the tracks the save file holds
  Tracking::Analytics* analytics = nullptr;         // told of failed uploads; nullptr: none
  Redirar::PopupsBehaviour* popups = nullptr;       // asks to retry; nullptr: a failed upload is given up
  Redirar::GamesService* gamesService = nullptr;    // its boards get the new times; nullptr: none
};

class EndRaceUpload {
 public:
  EndRaceUpload(engine::Component& owner, Redirar::Api& server, GameSettings& settings, EndRaceUploadData data);
  ~EndRaceUpload();
  EndRaceUpload(const EndRaceUpload&) = delete;
  EndRaceUpload& operator=(const EndRaceUpload&) = delete;

  // Done once the server took the time, or the player declined to try again and the time
  // is in the pending uploads (or failed to be): a given-up race is on the device before
  // the results say it is.
  engine::Routine UploadTime(TimeUploader upload);
  void ReportToGamesService(const TimeUploader& upload);
  engine::Routine UploadSaveFile();
  // Asks the server where the player's trophies rank and stores it ("trophiesPositions").
  engine::Routine UpdateTrophiesPosition();

  bool TimeUploaded() const { return uploadTimeDone; }
  // The new time reached the server (its coins and trophies are then the server's too).
  bool TimeUploadedToServer() const { return uploadTimeDone && leaderboard && leaderboard->IsServer(); }
  bool UploadGivenUp() const { return uploadGivenUp_; }
  // What became of the last uploaded time, once UploadTime is done.
  TimeDelivery Delivery() const;

  EndRaceUploadData data;

 private:
  void TryUploadTime();
  void GiveUpUpload();
  // Whether the pending uploads hold this time of the track (or a faster one).
  bool KeptForLater(std::int32_t trackId, std::int64_t totalMilliseconds) const;
  engine::RoutineHandle StartRoutine(engine::Routine routine);

  engine::Component& owner_;
  Redirar::Api* server_;
  GameSettings* settings_;
  bool uploadTimeDone = false;
  bool uploadGivenUp_ = false;
  bool keeperDone_ = false;  // the given-up upload is in the pending uploads (or failed to be)
  std::optional<TimeUploader> currentTime;
  std::unique_ptr<Leaderboard> leaderboard;
  std::unique_ptr<Kestrix::Saves::Cloud> cloud;
  std::unique_ptr<Leaderboard> keeper_;             // keeps a given-up upload on the device
  std::unique_ptr<Leaderboard> gamesServiceBoard_;  // the signed-in games-service user's boards
  engine::Liveness liveness_;
};
