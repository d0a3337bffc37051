#pragma once
// One race on a shipped track with the autopilot at the wheel, run headless as fast as
// the CPU allows, and its result in the race's own texts.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/sign_in.h"
#include "model/car_data.h"
#include "progress/trophy.h"
#include "model/statistic.h"

namespace app {

struct HeadlessRaceOptions {
  std::string track;                 // name ("monza") or scene ("track-monza")
  float skill = 0.5f;
  std::optional<std::uint32_t> seed;  // none: the start-light hold is random
  bool falseStart = false;           // move before the lights go out
  bool cut = false;                  // drive through a penalty zone
  bool scrape = false;               // lean on a barrier for a while
  // Game seconds from the start before a race that is going nowhere is given up; 0: four
  // times the track's slowest trophy time, at least three minutes.
  float timeLimit = 0;
  std::string profileId;  // whose files the race reads and writes; empty: the device account's
  // With a game server configured, the race signs in first, in its own engine, so its
  // session carries the uploads; the signed-in player's files are the race's.
  std::optional<HeadlessSignInOptions> signIn;
};

// What the end of the race made of it.
struct HeadlessRaceEnd {
  float raceTime = 0;         // the time the results screens were handed
  bool valid = false;         // and whether they were told it counts
  bool signedIn = false;      // the race was run with an authenticated server session
  bool uploaded = false;      // the server took the new time
  bool keptForUpload = false; // offline or given up: waits for the next authenticated start
  bool lost = false;          // not taken by the server, and the device could not keep it
  std::vector<TrophyData> trophies;  // newly beaten, with their coins
  std::uint32_t coinsBefore = 0, coinsAfter = 0;
  std::uint32_t trophiesBefore = 0, trophiesAfter = 0;
  std::uint32_t worldTrophyRankBefore = 0, worldTrophyRankAfter = 0;
  std::uint32_t nationalTrophyRankBefore = 0, nationalTrophyRankAfter = 0;
  std::uint32_t worldPlayers = 0, nationalPlayers = 0;
  Statistic stored;  // the track's stored record after the race
};

struct HeadlessRaceResult {
  std::string track;  // scene name
  bool finished = false;
  bool falseStart = false;  // the first attempt jumped the lights and was restarted
  // Signed in with less fuel than the entry fee: the race never started, as the menus'
  // gate would not start it.
  bool outOfFuel = false;
  float raceTime = 0;  // whole milliseconds when finished
  std::vector<std::pair<int, float>> splits;     // position, seconds
  std::vector<float> bestSplits;                 // stored best at each split, -1 for none
  float reaction = 0;
  float penalties = 0;
  bool valid = true;
  int ghostSamples = 0;
  CarDataCollection ghost;  // the recorded lap
  Statistic previousBest;   // the stored record before this race
  std::optional<SignedIn> player;  // the sign-in, when there was one
  HeadlessRaceEnd end;
  float best = 0;           // the stored best after it
  float lightsOutAt = 0;  // game time of lights out
  float gaveUpAfter = 0;  // game seconds the race was given up after, when it did not finish
  // The race clock when the car first entered a penalty zone, which made the time invalid.
  std::optional<float> penaltyZoneAt;

  // A valid finish faster than the stored best before it (or the first one stored).
  bool NewBest() const;
};

// The player's records live in the local object store (the data directory), so a
// second race compares with the first. Throws std::runtime_error with a message for the
// player (unknown track, bad track file).
HeadlessRaceResult RunHeadlessRace(const HeadlessRaceOptions& options);

// The result as the player reads it: race time, splits with their difference to the
// stored best, reaction, penalty, valid or why not, the best time (and whether this race
// set it), ghost samples.
void PrintRaceResult(const HeadlessRaceResult& result, std::ostream& out);

// The race's ghost file, the bytes the game uploads, whether the time was valid or not.
// Throws std::runtime_error when the file cannot be written.
void WriteRaceGhost(const HeadlessRaceResult& result, const std::string& path);

}  // namespace app
