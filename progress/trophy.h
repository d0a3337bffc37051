#pragma once
// Trophies of one track. A track has four trophy times, bronze the slowest and platinum
// the fastest; a race time equal to a trophy time earns that trophy.
#include <array>
#include <cstdint>
#include <string>

#include "model/track_time.h"

// Numbered from the slowest trophy to the fastest; Empty is no trophy.
enum class TrophyType : std::int32_t { Bronze = 0, Silver = 1, Gold = 2, Platinum = 3, Empty = 4 };

// "Bronze" ... "Platinum", "Empty".
std::string TrophyName(TrophyType type);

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
class TrackTrophyTimes {
 public:
  TrackTrophyTimes() = default;
  TrackTrophyTimes(float bronze, float silver, float gold, float platinum)
      : bronze(bronze), silver(silver), gold(gold), platinum(platinum) {}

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

  float bronze = 0;
  float silver = 0;
  float gold = 0;
  float platinum = 0;
};
