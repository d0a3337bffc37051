/*
 * Finds a ghost's pose by binary search for the two samples around the given time and a linear
 * blend between them, holding the first or last sample outside their range.
 */
#include "replay/ghost_pose.h"

#include <algorithm>
#include <stdexcept>

namespace Replay {

Pose GhostPose(const CarDataCollection& ghost, float raceTime) {
  const auto& samples = ghost.list;
  if (samples.empty()) throw std::invalid_argument("the ghost has no samples");
  // Finds the first sample strictly later than the time, so an exact hit becomes `prev` with t =
  // 0.
  auto after = std::upper_bound(samples.begin(), samples.end(), raceTime,
                                [](float t, const CarData& s) { return t < s.raceTime; });
  if (after == samples.begin()) return {after->GetPostion(), after->GetRotation()};
  if (after == samples.end()) return {samples.back().GetPostion(), samples.back().GetRotation()};
  const CarData& prev = *(after - 1);
  const CarData& next = *after;
  const float span = next.raceTime - prev.raceTime;
  // Samples at 2.0 and 2.5 with time 2.1 give t = 0.2.
  const float t = span > 0 ? engine::Clamp01((raceTime - prev.raceTime) / span) : 1.0f;
  return {engine::Vector3::Lerp(prev.GetPostion(), next.GetPostion(), t),
          engine::Quaternion::Lerp(prev.GetRotation(), next.GetRotation(), t)};
}

}  // namespace Replay
