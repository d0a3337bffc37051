#pragma once
// Trophies of one track. A track has four trophy times, bronze the slowest and platinum
// the fastest; a race time equal to a trophy time earns that trophy. Which trophy a time
// earns is the rule the server pays by (rules/trophy_rules.h); here it is dressed in the
// game's own values, race times and trophies with their times.
#include <array>
#include <cstdint>
#include <string>

#include "model/track_time.h"
#include "rules/trophy_rules.h"

using Redirar::Rules::TrophyName;
using Redirar::Rules::TrophyType;

class Trophy {
 public:
  Trophy(TrophyType type, TrackTime time) : type_(type), time_(time) {}
  static Trophy WithTimeInSeconds(TrophyType type, float seconds) { return Trophy(type, TrackTime(seconds)); }

  TrophyType type() const { return type_; }
  TrackTime time() const { return time_; }

  friend bool operator==(const Trophy& a, const Trophy& b) { return a.type_ == b.type_ && a.time_.Equals(b.time_); }
  std::size_t GetHashCode() const;
  // "[Trophy: type=Gold, time=00:45.000]"
  std::string ToString() const;

 private:
  TrophyType type_;
  TrackTime time_;
};

// A trophy kind with the coins it paid, as the results screens and the upload list it.
struct TrophyData {
  TrophyType type = TrophyType::Empty;
  std::uint32_t coins = 0;
  // "Gold: 400"
  std::string ToString() const;
};

// The trophy times of one track: bronze >= silver >= gold >= platinum > 0, in seconds.
class TrackTrophyTimes : public Redirar::Rules::TrophyTimes {
 public:
  TrackTrophyTimes() = default;
  TrackTrophyTimes(float bronze, float silver, float gold, float platinum)
      : Redirar::Rules::TrophyTimes{bronze, silver, gold, platinum} {}
  explicit TrackTrophyTimes(const Redirar::Rules::TrophyTimes& times) : Redirar::Rules::TrophyTimes(times) {}

  // By trophy index 0..3 (bronze .. platinum); 0 for any other index.
  float operator[](int index) const;
  // Bronze, silver, gold, platinum.
  std::array<float, 4> Times() const { return {bronze, silver, gold, platinum}; }

  // The trophy this time earns; Empty (time 0) when it earns none.
  Trophy currentTrophy(TrackTime raceTime) const;
  // The next trophy still to reach with this time; Empty when all are won, Bronze for no time.
  Trophy nextTrophy(TrackTime raceTime) const;
  // That trophy with this track's time for it; Empty (or any other value) has time 0.
  Trophy getTrophy(TrophyType type) const;
};
