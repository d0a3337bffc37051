#pragma once
// The solo race result that the end of the race hands to the results screens and the
// rewards system.
#include <cstdint>
#include <string>

#include "model/track_price.h"
#include "model/track_time.h"

// What became of a race's new valid time at the server.
enum class TimeDelivery {
  None,  // nothing to send: not a new best, or not valid
  Sent,  // the server took it, and paid what it pays
  Kept,  // the server did not take it (unreachable or failing): it waits on the device for the next start
  Lost,  // the server did not take it, and the device could not keep it
};

class RaceEndEventArgs {
 public:
  RaceEndEventArgs() = default;
  RaceEndEventArgs(TrackTime bestTime, TrackTime raceTime, bool isValidTime, bool isBetterTime, TrackRank worldBefore,
                   TrackRank worldAfter, TrackRank nationalBefore, TrackRank nationalAfter, std::uint32_t worldPlayers,
                   std::uint32_t nationalPlayers, std::string nationalFlag, std::uint32_t trophiesBefore,
                   std::uint32_t trophiesAfter, std::uint32_t coinsBefore, std::uint32_t coinsAfter)
      : bestTime(bestTime), raceTime(raceTime), isValidTime(isValidTime), isBetterTime(isBetterTime),
        worldBeforeRank(worldBefore), worldAfterRank(worldAfter), nationalBeforeRank(nationalBefore),
        nationalAfterRank(nationalAfter), worldPlayers(worldPlayers), nationalPlayers(nationalPlayers),
        nationalFlag(std::move(nationalFlag)), trophiesBefore(trophiesBefore), trophiesAfter(trophiesAfter),
        coinsBefore(coinsBefore), coinsAfter(coinsAfter) {}

  TrackTime bestTime;  // the stored best before this race; empty for a first race
  TrackTime raceTime;
  bool isValidTime = false;
  bool isBetterTime = false;  // a first time on the track or better than bestTime
  TrackRank worldBeforeRank = TrackRank::CreateEmpty();
  TrackRank worldAfterRank = TrackRank::CreateEmpty();
  TrackRank nationalBeforeRank = TrackRank::CreateEmpty();
  TrackRank nationalAfterRank = TrackRank::CreateEmpty();
  std::uint32_t worldPlayers = 0;
  std::uint32_t nationalPlayers = 0;
  std::string nationalFlag;  // picture resource of the player's nationality
  std::uint32_t trophiesBefore = 0;
  std::uint32_t trophiesAfter = 0;
  std::uint32_t coinsBefore = 0;
  std::uint32_t coinsAfter = 0;
  TimeDelivery delivery = TimeDelivery::None;
};
