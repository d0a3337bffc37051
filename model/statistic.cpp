/*
 * Finds and stores split times by checkpoint position with a linear search, and picks the record
 * that belongs to a shadow kind.
 */
#include "model/statistic.h"

#include <algorithm>

#include "model/lap_result.h"
#include "model/track_time.h"

float Statistic::GetGapTime(std::int32_t position) const {
  const auto found = std::find_if(gapTimes.begin(), gapTimes.end(), [&](const auto& g) { return g.first == position; });
  return found == gapTimes.end() ? -1.0f : found->second;
}

void Statistic::SetGapTime(std::int32_t position, float seconds) {
  const auto found = std::find_if(gapTimes.begin(), gapTimes.end(), [&](const auto& g) { return g.first == position; });
  if (found == gapTimes.end()) {
    gapTimes.emplace_back(position, seconds);
  } else {
    found->second = seconds;
  }
}

std::vector<std::int64_t> Statistic::GetGapTimes() const { return SplitMilliseconds(gapTimes); }

TrackTime Statistic::GetRecordTime(ShadowType type) const {
  switch (type) {
    // A record still at its default of 0 gives a TrackTime that counts as empty, the same answer
    // as for the trophy kinds, which fall to the default branch.
    case ShadowType::WorldBest: return TrackTime(WorldRecord);
    case ShadowType::NationalBest: return TrackTime(NationalRecord);
    case ShadowType::PlayerBest: return TrackTime(RoundTime);
    default: return TrackTime::createEmpty();
  }
}
