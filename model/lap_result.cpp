/*
 * Converts splits from seconds to whole milliseconds and drops their checkpoint positions; no
 * splits give an empty list.
 */
#include "model/lap_result.h"

#include "model/track_time.h"

std::vector<std::int64_t> SplitMilliseconds(const SplitTimes& splits) {
  std::vector<std::int64_t> milliseconds;
  milliseconds.reserve(splits.size());
  for (const auto& [position, seconds] : splits) milliseconds.push_back(TrackTime(seconds).ToMilliseconds());
  return milliseconds;
}
