#pragma once
// The player's record for one track, as the save file and the local object store keep it.
// Split times stay in the order their checkpoint positions were first recorded: the save
// file writes them in that order and numbers them 1, 2, 3, ... on the way back.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Statistic {
 public:
  Statistic() = default;
  explicit Statistic(std::string scene) : roundId(std::move(scene)) {}

  const std::string& GetRoundId() const { return roundId; }
  std::string GetObjectId() const { return "playerStats-" + roundId; }

  float TopSpeed() const { return topSpeed; }
  // The record only grows: a slower race never lowers it.
  void TopSpeed(float value) {
    if (value > topSpeed) topSpeed = value;
  }

  // -1 for a position never recorded.
  float GetGapTime(std::int32_t position) const;
  // Replaces the time of a known position in place; a new position goes last.
  void SetGapTime(std::int32_t position, float seconds);
  const std::vector<std::pair<std::int32_t, float>>& GapTimes() const { return gapTimes; }
  // Whole milliseconds as TrackTime rounds them, in recording order.
  std::vector<std::int64_t> GetGapTimes() const;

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
