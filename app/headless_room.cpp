/*
 * Plays one multiplayer room from sign-in to final standings by polling. A loop advances the lobby
 * engine by real time and, after a frame, compares the shared room state with a few local flags to
 * decide which step is due. Hooks and room events set some of those flags, the loop sets the
 * others. The race itself is one blocking call inside the loop and takes less real time than the
 * lap it simulates, so its time is held back until the lobby clock allows it and is then sent. The
 * run ends when the results are in and no answer is still awaited.
 */
#include "app/headless_room.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <thread>

#include "api/api.h"
#include "api/date_time.h"
#include "api/player_records.h"
#include "app/headless_race.h"
#include "app/track_loading.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "ghosts/ghost_upload.h"
#include "multiplayer/multiplayer_behaviour.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/room_texts.h"
#include "multiplayer/seconds_countdown_behaviour.h"
#include "progress/track_catalogue.h"
#include "model/track_time.h"
#include "saves/base64.h"
#include "model/session.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// The lobby runs on real time: each frame is as long as the wall clock says, so the
// room's countdown and window match the server's.
class RealTimeFrames {
 public:
  explicit RealTimeFrames(engine::Engine& engine) : engine_(engine), last_(Clock::now()) {}
  // Waits up to about 25 ms, on the server connection while requests are in flight and by sleeping
  // otherwise, then hands the engine the time measured since the previous call. Time spent outside
  // this method is therefore part of the next delta.
  void Frame() {
    Redirar::Api& api = Redirar::Api::GetInstance();
    if (api.InFlight() > 0) api.Wait(std::chrono::milliseconds(25));
    else std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const auto now = Clock::now();
    engine_.Frame(std::chrono::duration<float>(now - last_).count());
    last_ = now;
  }
  double Now() const { return engine_.time().realtimeSinceStartup; }

 private:
  engine::Engine& engine_;
  Clock::time_point last_;
};

// The tank the server holds for the signed-in player, read through the player's own id:
// an account the games service made has no device id to look it up by. A failed reply
// is the failure, never an empty tank.
struct AccountTank {
  // Set on a good reply alone, so an empty tank is a value of 0 and differs from no value, where
  // error says why.
  std::optional<std::uint8_t> fuel;
  std::string error;
};

// Turns the asynchronous request into a blocking one by pumping the replies here, without running
// engine frames. A failed reply also sets done and ends the wait early; with no reply it gives up
// after 400 waits of 25 ms, about 10 seconds.
AccountTank AccountFuel() {
  AccountTank tank;
  bool done = false;
  Redirar::Api& api = Redirar::Api::GetInstance();
  api.UserIntro(api.UserId(), Redirar::LocalDateTimeNow(),
                [&](const Redirar::Reply<Redirar::UserIntroResponseData>& intro) {
                  if (intro.ok()) tank.fuel = intro->fuel_amount;
                  else tank.error = std::to_string(intro.code) + " " + intro.reason;
                  done = true;
                });
  for (int i = 0; i < 400 && !done; ++i) {
    api.Wait(std::chrono::milliseconds(25));
    api.Pump();
  }
  if (!done) tank.error = "no reply";
  return tank;
}

void PrintStandings(const MultiplayerGameState& room, std::uint32_t me, std::ostream& out) {
  out << "Standings:\n";
  for (const LobbyPlayer& p : RoomTexts::Ranked(room.GetPlayers())) {
    // Position 0 means no place and prints as a dash.
    out << (p.position ? std::to_string(p.position) : std::string("-")) << ". " << p.nickname << "  "
        << p.raceTime.ToString() << "  " << RoomTexts::RacePoints(p.racePoints) << " (" << p.GetPoints()
        << " points)" << (p.id == me ? "  <- you" : "") << "\n";
  }
  // Without an entry for this player there are no points or ranks to report, so the table stands
  // alone.
  if (!room.HasPlayer(me)) return;
  for (const LobbyPlayer& p : room.GetPlayers()) {
    if (p.id != me) continue;
    // raceFuel is cast so that it prints as a number, not as a character.
    out << "Points: " << p.GetPoints() << " (" << RoomTexts::RacePoints(p.racePoints) << "), coins +" << p.raceCoins
        << ", fuel +" << static_cast<int>(p.raceFuel) << "\n";
  }
  out << "World rank: " << room.GetWorldRankBefore() << " -> " << room.GetWorldRankAfter() << " of "
      << room.GetWorldPlayers() << "\n";
}

}  // namespace

int RunHeadlessRoom(const HeadlessRoomOptions& options, std::ostream& out) {
  if (!ServerConfigured()) {
    out << "No game server is configured: rooms need one\n";
    return 1;
  }
  const SignedIn player = SignInHeadless(options.signIn);
  if (!player.online) {
    out << "Popup: " << RoomTexts::kServerDown << " (" << player.note << ")\n";
    return 2;
  }
  out << "Signed in: player " << player.playerId << ", " << player.nickname << std::endl;

  engine::Engine engine;
  ConfigureServer();
  Kestrix::Saves::Session::GetInstance().SetPlayerKey(player.playerKey);
  Redirar::Api& api = Redirar::Api::GetInstance();
  api.UserIntro(player.playerId, Redirar::LocalDateTimeNow(), [](const Redirar::Response&) {});
  const auto me = static_cast<std::uint32_t>(player.playerId);

  engine::GameObject& lobby = engine.ActiveScene().CreateObject("Lobby");
  auto& tracks = lobby.AddComponent<TracksListBehaviour>(ShippedTracks());
  auto& controller = lobby.AddComponent<MultiplayerBehaviour>();
  controller.tracksList = &tracks;
  controller.refreshInterval = 1;  // nobody watches a screen here; the room is what matters
  MultiplayerGameState& room = MultiplayerGameState::GetInstance();

  // Doubles as a flag: empty until the lobby shows an error, then the last text shown.
  std::string popup;
  bool left = false;
  controller.hooks.showError = [&](const std::string& text) {
    popup = text;
    out << "Popup: " << text << std::endl;
  };
  controller.hooks.backToMenu = [&] { left = true; };
  bool fullSaid = false;
  room.OnStartRace.Subscribe([&](std::int32_t) { out << "Race window open: " << RoomTexts::RemainingTime(room.GetLength()) << " left" << std::endl; });
  // Negative until the window closes; a late time is sent relative to this moment.
  double closedAt = -1;
  room.OnEndRace.Subscribe([&] {
    closedAt = engine.time().realtimeSinceStartup;
    out << "Race window closed" << std::endl;
  });

  RealTimeFrames frames(engine);
  // Comes after the hooks and subscriptions are in place, so that an early error or race start is
  // heard.
  controller.FindRoom();
  bool announced = false;
  std::optional<HeadlessRaceResult> race;
  double windowOpenedAt = -1;
  bool sent = false, answered = false;
  const double giveUpAt = frames.Now() + options.timeout;
  while (frames.Now() < giveUpAt) {
    frames.Frame();
    // Before the race a popup ends the run. After it the loop goes on, so the standings can still
    // be printed, and the popup shows in the exit code.
    if (!popup.empty() && !race) return 2;  // the room could not be found or joined
    if (controller.RoomId() == 0 && !left) continue;
    if (!announced) {
      announced = true;
      const auto& track = room.GetTrack();
      out << "Room " << room.GetRoomId() << ": " << (track ? track->scene + " (" + track->name + ")" : std::string("???"))
          << ", " << room.GetPlayers().size() << "/" << static_cast<int>(room.GetSize()) << " players, window "
          << room.GetLength() << " s" << std::endl;
      if (options.leave) {
        // Read before leaving, while the player is still listed in the room, to compare with the
        // account's tank afterwards.
        std::uint8_t fuelInRoom = room.HasPlayer(me) ? room.GetPlayersFuel(me) : 0;
        controller.LeaveRoom();
        while (!left && popup.empty() && frames.Now() < giveUpAt) frames.Frame();
        if (!left) return 2;
        const AccountTank after = AccountFuel();
        if (!after.fuel) {
          out << "Left the room, but the tank could not be read: " << after.error << std::endl;
          return 1;
        }
        out << "Left the room: fuel " << static_cast<int>(fuelInRoom) << " in the room, " << static_cast<int>(*after.fuel)
            << " after leaving" << std::endl;
        return 0;
      }
    }
    // A full room may not have its countdown yet, so the message waits for a time to print or for
    // the start.
    if (room.IsFull() && !fullSaid && (room.GetCountdown() > 0 || room.IsStarted())) {
      fullSaid = true;
      out << "Room full: " << (room.IsStarted() ? "the race is on" : "the race starts in " + RoomTexts::Countdown(room.GetCountdown()))
          << std::endl;
    }
    // Worked back from the time remaining, so a window first seen when already running gets its
    // true opening: at 40 s, with 115 of 120 s left, it opened at 35.
    if (room.IsStarted() && windowOpenedAt < 0)
      windowOpenedAt = frames.Now() - (static_cast<double>(room.GetLength()) - room.GetRemainingTime());
    if (room.IsStarted() && !room.IsFinished() && !race) {
      if (!room.GetTrack()) {
        out << "The room's track is not in this game's catalogue\n";
        return 1;
      }
      // signIn stays unset because the player is signed in already; profileId makes the race use
      // that player's files.
      HeadlessRaceOptions drive;
      drive.track = room.GetTrack()->scene;
      drive.skill = options.skill;
      drive.seed = options.seed;
      drive.profileId = player.profileId;
      room.SetTrackLoaded(true);
      // The lobby gets no frames during this call. If it takes 3 s, the next frame's delta is
      // about 3 s and the lobby clock catches up. Having race set keeps a second race from
      // starting.
      race = RunHeadlessRace(drive);
      room.SetTrackLoaded(false);
      out << "Race time: " << TrackTime(race->raceTime).ToString() << (race->valid ? "" : " (not valid)") << std::endl;
    }
    // The car drove faster than the wall clock here; the time goes in once a car driving
    // for real could have set it, or (as asked) once the window has closed.
    const bool due = race && race->valid && !sent &&
                     // The lobby's clock counts whole seconds and may close up to one early.
                     (options.late ? room.IsFinished() && closedAt >= 0 && frames.Now() >= closedAt + 2
                                   : frames.Now() >= windowOpenedAt + race->raceTime + 1.5);
    // With the window opened at 35 and a 60 s lap, the time goes out from 96.5 on; held late with
    // the window closed at 155, from 157 on.
    if (due) {
      sent = true;
      std::vector<std::int64_t> splits;
      // Positions are dropped; the order of the list carries them.
      for (const auto& [position, seconds] : race->splits) splits.push_back(TrackTime(seconds).ToMilliseconds());
      const std::string ghost = Kestrix::Saves::EncodeBase64(UploadGhostFile(race->ghost));
      controller.SendRaceTime(TrackTime(race->raceTime).ToMilliseconds(), splits, ghost,
                              [&](const MultiplayerBehaviour::TimeAnswer& answer) {
                                // Set for a refusal too, or the loop would wait for an answer it
                                // already has.
                                answered = true;
                                if (answer.accepted) out << "Room time sent" << (answer.kept ? ": your best" : "") << std::endl;
                              });
    }
    // A time held for after the window still goes out, so the player hears the answer.
    const bool owed = race && race->valid && (sent ? !answered : options.late);
    // An unsent time holds up the end just when late was asked for; otherwise results that arrive
    // before it is due end the run without it.
    if (room.HasResults() && !owed) {
      PrintStandings(room, me, out);
      return popup.empty() ? 0 : 2;
    }
    // Results that are in but wait for an owed answer must not count as a failure, hence the last
    // test.
    if (room.IsFinished() && controller.Finisher().finished() && !room.HasResults()) return 2;  // closing failed
  }
  out << "The room did not end in time\n";
  return 1;
}

}  // namespace app
