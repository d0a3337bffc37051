#pragma once
// Which trophies a race newly beats, given the player's previous best on the track.
#include <vector>

#include "progress/trophy.h"

namespace Race {

class BeatenTrophies {
 public:
  virtual ~BeatenTrophies() = default;
  virtual std::vector<Trophy> asList() const = 0;
  virtual bool isEmpty() const = 0;
};

class BeatenTrophiesList : public BeatenTrophies {
 public:
  explicit BeatenTrophiesList(std::vector<Trophy> trophies) : trophies_(std::move(trophies)) {}
  static BeatenTrophiesList CreateEmpty() { return BeatenTrophiesList({}); }
  std::vector<Trophy> asList() const override { return trophies_; }
  bool isEmpty() const override { return trophies_.empty(); }

 private:
  std::vector<Trophy> trophies_;
};

class TrophyMatcher {
 public:
  virtual ~TrophyMatcher() = default;
  virtual BeatenTrophiesList matchByTime(TrackTime raceTime) const = 0;
};

// A first finish at gold beats bronze, silver and gold; going from silver to platinum
// beats gold and platinum; a race that stays within the best's trophy beats nothing.
class BeatenTrophiesMatcher : public TrophyMatcher {
 public:
  // `bestTime`: the best before this race, empty if none.
  BeatenTrophiesMatcher(TrackTime bestTime, TrackTrophyTimes times) : bestTime(bestTime), times(times) {}
  // Newly beaten trophies, bronze first.
  BeatenTrophiesList matchByTime(TrackTime raceTime) const override;

  TrackTime bestTime;
  TrackTrophyTimes times;
};

}  // namespace Race
