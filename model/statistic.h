#pragma once
// The player's record for one track, as the save file and the local object store keep it.
// Split times stay in the order their checkpoint positions were first recorded: the save
// file writes them in that order and numbers them 1, 2, 3, ... on the way back.
//
// The store keeps two while a track scene runs: the stored best of the track and the
// record of the race under way. Rank and record fields come from the server's answers.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/track_time.h"
#include "model/saveable.h"
#include "model/shadow_type.h"

class Statistic : public ISaveable {
 public:
  // Speed units as the game options number them.
  static constexpr std::int32_t kKmh = 0;
  static constexpr std::int32_t kMph = 1;
  static constexpr float kKilometresPerMile = 1.609344f;

  Statistic() = default;
  explicit Statistic(std::string scene) : roundId(std::move(scene)) {}

  const std::string& GetRoundId() const { return roundId; }
  std::string GetObjectId() const override { return "playerStats-" + roundId; }

  float TopSpeed() const { return topSpeed; }
  // The record only grows: a slower race never lowers it.
  void TopSpeed(float value) {
    if (value > topSpeed) topSpeed = value;
  }
  // The top speed is kept in the unit the dashboard showed; `speedUnit` is the game
  // options' current unit (kKmh or kMph).
  float TopSpeedInKmh(std::int32_t speedUnit) const {
    return speedUnit == kMph ? topSpeed * kKilometresPerMile : topSpeed;
  }

  // -1 for a position never recorded.
  float GetGapTime(std::int32_t position) const;
  // Replaces the time of a known position in place; a new position goes last.
  void SetGapTime(std::int32_t position, float seconds);
  const std::vector<std::pair<std::int32_t, float>>& GapTimes() const { return gapTimes; }
  // Whole milliseconds as TrackTime rounds them, in recording order.
  std::vector<std::int64_t> GetGapTimes() const;

  // The time a stored ghost of this kind should end on: world and national records and
  // the player's best; trophy ghosts are shipped, so an empty time for them.
  TrackTime GetRecordTime(ShadowType type) const;

  // A field-by-field copy. The split times are copied too rather than shared, so the
  // race under way can never write into the stored best through a copy.
  Statistic Clone() const { return *this; }

  std::string roundId;
  float topSpeed = 0;
  std::vector<std::pair<std::int32_t, float>> gapTimes;
  float RoundTime = 0;
  float StartReaction = 0;
  std::uint32_t WorldRank = 0;
  std::uint32_t NationalRank = 0;
  float WorldRecord = 0;
  float NationalRecord = 0;
};
