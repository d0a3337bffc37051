/*
 * Plays one race without a window, the autopilot driving, and turns it into a result that can be
 * printed or saved as a ghost file. RunHeadlessRace registers the scenes, optionally signs in, and
 * steps the engine until a lap arrives, a restart is asked for or time runs out. Event handlers
 * and scene callbacks write into its locals while the frames run. After a finish it keeps stepping
 * so that uploads and rewards can settle, and only then copies records into the result.
 * PrintRaceResult and WriteRaceGhost work from that result alone, without the engine.
 */
#include "app/headless_race.h"

#include "fuel/fuel_gate.h"
#include "app/sign_in.h"
#include "app/track_loading.h"

#include "progress/game_settings.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "api/api.h"
#include "car/autopilot.h"
#include "endrace/end_race_interface_behaviour.h"
#include "endrace/end_race_manager.h"
#include "engine/ui/button.h"
#include "leaderboards/trophies_positions.h"
#include "widgets/popups.h"
#include "progress/game_settings.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "ghosts/ghost_upload.h"
#include "progress/track_catalogue.h"
#include "race/checkpoint_controller.h"
#include "race/penalties.h"
#include "model/race_records.h"
#include "scenes/race_scene.h"
#include "race/race_start_controller.h"
#include "race/race_time_controller.h"
#include "model/track_time.h"
#include "saves/byte_files.h"
#include "app/race_scenes.h"
#include "scenes/track_drive.h"
#include "scenes/track_markers.h"
#include "scenes/track_scene.h"

namespace app {
namespace {

// Accepts either the track's name or its scene name, and the first match wins. No match throws, so
// callers never get a null track from the failed search.
std::shared_ptr<const Redirar::Track> FindTrack(const std::vector<std::shared_ptr<const Redirar::Track>>& tracks,
                                                const std::string& name) {
  for (const auto& t : tracks)
    if (t->Name() == name || t->SceneName() == name) return t;
  std::string known;
  // The names come from the tracks folder, not from `tracks`, because the caller may have
  // registered just the one it asked for.
  for (const auto& t : Redirar::TrackNames(Redirar::DefaultTracksFolder())) known += (known.empty() ? "" : ", ") + t;
  throw std::runtime_error("Unknown track \"" + name + "\" (shipped tracks: " + known + ")");
}

// The first 200 m stretch, past the opening straight, with a barrier beside the road
// all along on one side: the autopilot leans on it there.
Race::Detour ScrapeDetour(const Redirar::Track& track) {
  // Read in parallel with `track.samples`: index i must mean the same place on the road in both.
  const auto& points = track.line.Points();
  constexpr float kLength = 200;
  // Side 1 (right) is searched along the whole line first; side 0 (left) is tried only if the
  // right has no stretch long enough.
  for (int k : {1, 0}) {
    std::size_t begin = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      // `begin` is the first point of the current unbroken stretch. A point without a barrier, or
      // less than 150 m past the grid, moves it to the next point, so one gap starts the measuring
      // over. With the grid at 20 m, nothing before 170 m counts.
      if (points[i].distance < track.definition.gridDistance + 150 || track.samples[i].barrier[k].empty()) {
        begin = i + 1;
        continue;
      }
      // The stretch ends at the first point that completes the length, so it can exceed 200 m by
      // up to one point spacing: with points every 15 m it is 210 m.
      if (points[i].distance - points[begin].distance >= kLength)
        return Redirar::ScrapeAlong(track, points[begin].distance, points[i].distance,
                                    k == 0 ? Redirar::TrackSide::Left : Redirar::TrackSide::Right);
    }
  }
  throw std::runtime_error("Track \"" + track.Name() + "\" has no barrier to scrape along");
}

// Long enough for the slowest driving and a lean on a barrier; a race still running
// then is going nowhere.
float SaneTimeLimit(const std::string& scene) {
  // The least time allowed, in seconds; it also serves tracks whose bronze time is short. A bronze
  // time of 40 s gives 160 and is raised to 180, while 60 s gives 240.
  constexpr float kFloor = 180;
  try {
    const TrackData track = TracksListBehaviour(ShippedTracks()).getTrackByScene(scene);
    return std::max(kFloor, 4 * track.trophyTimes.bronze);
  } catch (const std::exception&) {
    // A track that the catalogue lookup throws on can still be raced, just with the minimum limit.
    return kFloor;
  }
}

// Uses the first penalty zone in the track's definition. It runs inside the autopilot callback, so
// a track without zones throws from there and not when the options are read.
Race::Detour CutDetour(const Redirar::Track& track) {
  if (track.definition.penaltyZones.empty())
    throw std::runtime_error("Track \"" + track.Name() + "\" has no penalty zone to cut through");
  return Redirar::CutThrough(track, track.definition.penaltyZones.front().id);
}

// Real-time pause while a request is in flight, so a headless run does not spin.
void Pump(engine::Engine& engine, float dt) {
  // The frame goes first, so requests it starts are already counted when the wait is decided. The
  // wait lasts at most 5 ms, which keeps popups and timers moving while the server is slow.
  engine.Frame(dt);
  Redirar::Api& api = Redirar::Api::GetInstance();
  if (api.InFlight() > 0) api.Wait(std::chrono::milliseconds(5));
}

}  // namespace

// The order matters: profile, scene registration, sign-in, event subscriptions, the race, its end,
// then the reading of records. The callbacks below capture locals by reference, so they are valid
// only while this call runs.
HeadlessRaceResult RunHeadlessRace(const HeadlessRaceOptions& options) {
  engine::Engine engine;
  // Set before the scenes are registered and loaded, so that what they read from the settings
  // belongs to this profile. An empty id leaves the current one in place.
  if (!options.profileId.empty()) GameSettings::GetInstance().SetProfileId(options.profileId);
  bool jumpStart = options.falseStart;
  bool restart = false;
  RaceScene race;
  Redirar::RaceScenesOptions scenes;
  UseDesktopServices(scenes);
  scenes.track = options.track;  // the other tracks are never raced here
  scenes.seed = options.seed;
  scenes.shadows = false;
  scenes.controls = false;
  // Only raises a flag. The loop in runRace notices it after the frame is over and the scene is
  // loaded again from outside that frame.
  scenes.reload = [&] { restart = true; };
  Statistic previousBest;
  scenes.autopilot = [&](const Redirar::Track& track) {
    Race::AutopilotOptions driving;
    driving.skill = options.skill;
    // `jumpStart` is read when the callback runs, not when it is made; clearing it before the
    // second run gives that run a normal start.
    if (jumpStart) driving.falseStartAfter = 0.3f;
    if (options.cut) driving.cut = CutDetour(track);
    if (options.scrape) driving.scrape = ScrapeDetour(track);
    return driving;
  };
  scenes.customize = [&](engine::Scene&, RaceScene& made, const Redirar::Track&) {
    // Handles into the scene just built. The clock and the ghost collector are read through them
    // after the race, so they must follow the scene that was actually raced.
    race = made;
    // A copy taken before the car moves. The records may change at the finish, and NewBest and the
    // split comparison need the earlier values.
    previousBest = made.clock->Records().Stats();
  };
  scenes.toMenu = [] {};
  const auto track = FindTrack(Redirar::RegisterRaceScenes(engine, scenes), options.track);

  HeadlessRaceResult result;
  // Signed in here, in the race's own engine, the session stays for the uploads; the
  // loading scene brings the best ghosts, then the track.
  bool sceneOpen = false;
  if (options.signIn && ServerConfigured()) {
    // Must precede the sign-in, which is given the loading scene's name to go to.
    RegisterTrackLoading(engine, track->SceneName());
    result.player = SignInHeadless(engine, *options.signIn, kLoadingScene, track->SceneName());
    // The loading scene may already have opened the track. The first runRace then plays that scene
    // instead of loading it a second time.
    sceneOpen = engine.ActiveScene().Name() == track->SceneName();
    // The gate every road to a solo race passes: a signed-in player pays the entry fee.
    if (Redirar::Api::GetInstance().authenticated() && !Kestrix::FuelGateBehaviour::HasFuelToStart()) {
      // Leaves before any event is subscribed, so there is nothing to undo. Only these fields and
      // the player are filled in.
      result.track = track->SceneName();
      result.end.signedIn = true;
      result.outOfFuel = true;
      return result;
    }
  }
  result.end.signedIn = Redirar::Api::GetInstance().authenticated();
  result.track = track->SceneName();
  // The lap as the finish carried it: the race's record may take the server's time after it.
  std::optional<LapResult> lap;
  // These events are static and outlive this call, hence the tokens: each handler has to be
  // removed before the locals it writes to go away.
  engine::EventToken finishToken = FinishLineController::onFinished.Subscribe([&](const LapResult& l) { lap = l; });
  engine::EventToken startToken =
      RaceStartController::onRaceStart.Subscribe([&] { result.lightsOutAt = static_cast<float>(engine.time().time); });
  engine::EventToken zoneToken = PenaltyZoneController::onPenaltyZoneTriggered.Subscribe([&] {
    // Keeps the first entry only; later zones do not overwrite it. The time is the race clock's,
    // not the engine's.
    if (!result.penaltyZoneAt && race.clock) result.penaltyZoneAt = race.clock->ActualTime();
  });
  const float dt = engine.time().fixedDeltaTime;
  const float timeLimit = options.timeLimit > 0 ? options.timeLimit : SaneTimeLimit(track->SceneName());
  auto runRace = [&] {
    if (!sceneOpen) engine.LoadScene(track->SceneName());
    sceneOpen = false;
    // Worked out anew on each run, so a restarted race gets the full limit again.
    const double until = engine.time().time + timeLimit;
    while (!lap && !restart && engine.time().time < until) engine.Frame(dt);
  };
  runRace();
  if (restart && !lap) {
    // A false start restarts the race, as it does for a player who has seen the rule.
    result.falseStart = true;
    // Left set, this flag would end the second run's loop before its first frame.
    restart = false;
    jumpStart = false;
    result.penaltyZoneAt.reset();
    runRace();
  }
  FinishLineController::onFinished.Unsubscribe(finishToken);
  RaceStartController::onRaceStart.Unsubscribe(startToken);
  PenaltyZoneController::onPenaltyZoneTriggered.Unsubscribe(zoneToken);
  // The end of the race: uploads, rewards, the results. A failed upload is tried again
  // three times, then given up (the race is kept for the next start).
  const bool finished = lap.has_value();
  // Stays null for a race that was given up, which skips the whole upload and reward phase.
  EndRaceManager* end = finished ? engine.ActiveScene().FindComponent<EndRaceManager>(true) : nullptr;
  if (end) {
    auto* results = engine.ActiveScene().FindComponent<EndRaceInterfaceBehaviour>(true);
    int retries = 0;
    // At most 300 seconds on the engine's clock, so an end that never settles cannot hang the run.
    const double until = engine.time().time + 300;
    // Done when the manager has ended and the results show their stats; a scene without a results
    // screen waits for the manager alone.
    while (engine.time().time < until && !(end->Ended() && (!results || results->ShowingStats()))) {
      Redirar::ConfirmPopupBehaviour* question = end->data.popups ? end->data.popups->confirm : nullptr;
      if (question && question->IsOpened()) {
        spdlog::warn("The upload failed{}", retries < 3 ? ", trying again" : ", giving up: the race is kept");
        (retries++ < 3 ? question->accept : question->decline)->Press();
      }
      Pump(engine, dt);
    }
    // Without a result the end's fields keep their defaults.
    if (const auto& args = end->Result()) {
      HeadlessRaceEnd& e = result.end;
      e.raceTime = args->raceTime.seconds();
      e.valid = args->isValidTime;
      e.uploaded = end->TimeUploadedToServer();
      e.keptForUpload = args->delivery == TimeDelivery::Kept;
      e.lost = args->delivery == TimeDelivery::Lost;
      e.trophies = end->Rewards();
      e.coinsBefore = args->coinsBefore;
      e.coinsAfter = args->coinsAfter;
      e.trophiesBefore = args->trophiesBefore;
      e.trophiesAfter = args->trophiesAfter;
      e.worldTrophyRankBefore = args->worldBeforeRank.rank;
      e.worldTrophyRankAfter = args->worldAfterRank.rank;
      e.nationalTrophyRankBefore = args->nationalBeforeRank.rank;
      e.nationalTrophyRankAfter = args->nationalAfterRank.rank;
      e.worldPlayers = args->worldPlayers;
      e.nationalPlayers = args->nationalPlayers;
    }
  }
  // Read after the end phase, so ranks and times stored during the uploads are included.
  result.end.stored = GameSettings::GetInstance().getTrackStatistic(track->SceneName());

  RaceRecords& records = race.clock->Records();
  result.previousBest = previousBest;
  const Statistic& actual = records.ActualStats();
  result.finished = finished;
  if (!finished) result.gaveUpAfter = timeLimit;
  // The lap to the millisecond, as the results show it and the records keep it; a race
  // given up has no lap, only what the clock and the record hold when it stopped.
  result.raceTime = finished ? TrackTime::createFromMilliseconds(TrackTime(lap->raceTime).ToMilliseconds()).seconds()
                             : race.clock->ActualTime();
  for (const auto& [position, seconds] : finished ? lap->splits : actual.GapTimes()) {
    // The two lists grow together; PrintRaceResult relies on bestSplits[i] belonging to splits[i].
    result.splits.emplace_back(position, seconds);
    result.bestSplits.push_back(result.previousBest.GetGapTime(position));
  }
  result.reaction = actual.StartReaction;
  result.penalties = finished ? lap->penalties : race.clock->Penalties();
  result.valid = finished && lap->isValidTime;
  result.ghostSamples = race.collector->Collection().GetLength();
  result.ghost = race.collector->Collection();
  result.best = result.end.stored.RoundTime;
  return result;
}

// A stored time of zero or less beforehand means there was none, so any valid lap is a new best.
// Otherwise it must be strictly faster: 61.9 against 62.5 counts, an equal time does not.
bool HeadlessRaceResult::NewBest() const {
  return finished && valid && best > 0 && (previousBest.RoundTime <= 0 || best < previousBest.RoundTime);
}

void PrintRaceResult(const HeadlessRaceResult& r, std::ostream& out) {
  out << "Track: " << r.track << "\n";
  // No race was run, so the remaining fields hold nothing worth printing.
  if (r.outOfFuel) {
    out << "Out of fuel: the tank holds less than the race's entry fee; refuel, then race\n";
    return;
  }
  if (r.falseStart) out << "False start: the race was restarted\n";
  if (!r.finished)
    out << "Did not finish: given up after " << TrackTime(r.gaveUpAfter).ToString() << " without reaching the finish\n";
  out << "Race time: " << TrackTime(r.raceTime).ToString() << "\n";
  for (std::size_t i = 0; i < r.splits.size(); ++i) {
    const auto& [position, seconds] = r.splits[i];
    out << "Split " << position << ": " << TrackTime(seconds).ToString();
    const float best = r.bestSplits[i];
    const float difference = DisplayedDifference(seconds, best);
    // A split without an earlier best prints alone. The sign comes from the displayed difference,
    // so it matches the figure beside it, and zero shows as "+".
    if (best > 0) out << "  " << FormatTimeDifference(difference >= 0 ? "+" : "-", difference);
    out << "\n";
  }
  out << "Reaction: " << FormatReactionTime(r.reaction) << "\n";
  out << "Penalty: " << Penalty::PenaltyTime(r.penalties).ToString() << "\n";
  if (r.valid)
    out << "valid\n";
  else if (!r.finished)
    out << "invalid: the car did not reach the finish\n";
  else if (r.penaltyZoneAt)
    out << "invalid: the car entered a penalty zone at " << TrackTime(*r.penaltyZoneAt).ToString()
        << ", so the time is not kept\n";
  else
    out << "invalid\n";
  if (r.NewBest()) {
    out << "New best time!";
    if (r.previousBest.RoundTime > 0) out << " (was " << TrackTime(r.previousBest.RoundTime).ToString() << ")";
    out << "\n";
  } else if (r.best > 0) {
    out << "Best: " << TrackTime(r.best).ToString() << "\n";
  }
  out << "Ghost samples: " << r.ghostSamples << "\n";
  const HeadlessRaceEnd& e = r.end;
  // Everything further down concerns delivery and rewards, which apply only to a finished, valid
  // lap.
  if (!r.valid || !r.finished) return;
  if (e.uploaded) out << "Uploaded to the server\n";
  std::string trophies;
  std::uint32_t coins = 0;
  for (const TrophyData& t : e.trophies) {
    trophies += (trophies.empty() ? "" : ", ") + TrophyName(t.type);
    coins += t.coins;
  }
  // What the server did not take it did not pay, nor rank: say what became of the time
  // instead of printing a zero as if that were the outcome.
  if (e.keptForUpload || e.lost) {
    out << DeliveryNotice(e.keptForUpload ? TimeDelivery::Kept : TimeDelivery::Lost) << "\n";
    if (e.keptForUpload && !e.trophies.empty())
      out << "Trophies beaten: " << trophies << ", worth " << coins
          << " coins, paid when the server takes the time\n";
    return;
  }
  out << "Trophies won: " << (trophies.empty() ? "none" : trophies) << "\n";
  out << "Coins credited: " << (e.coinsAfter - e.coinsBefore) << " (balance " << e.coinsBefore << " -> "
      << e.coinsAfter << ")\n";
  auto rank = [](std::uint32_t n) { return TrackRank(n).ToPlacement(); };
  // Track ranks compare the copy taken before the race with the record read after it; the trophy
  // ranking further down has its own before and after values.
  const std::uint32_t worldBefore = r.previousBest.WorldRank, nationalBefore = r.previousBest.NationalRank;
  out << "World rank: " << rank(worldBefore) << " -> " << rank(e.stored.WorldRank) << "\n";
  out << "National rank: " << rank(nationalBefore) << " -> " << rank(e.stored.NationalRank) << "\n";
  if (e.signedIn)
    out << "Trophy ranking: world " << rank(e.worldTrophyRankBefore) << " -> " << rank(e.worldTrophyRankAfter)
        << " of " << e.worldPlayers << ", national " << rank(e.nationalTrophyRankBefore) << " -> "
        << rank(e.nationalTrophyRankAfter) << " of " << e.nationalPlayers << "\n";
}

// Writes the ghost the result holds, whether or not the lap was finished or valid; a caller that
// cares has to check first.
void WriteRaceGhost(const HeadlessRaceResult& result, const std::string& path) {
  Kestrix::Saves::WriteBytesFileAtomically(path, UploadGhostFile(result.ghost));
}

}  // namespace app
