#include "ghosts/lap_comparison.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "track/track.h"

namespace Redirar {
namespace {

// Speeds average over this many metres either side: enough to smooth the race clock,
// which moves once per frame while samples come once per physics step.
constexpr float kSpeedWindow = 8;
// Lifting off at top speed costs the car well under this; anything faster is the brakes.
constexpr float kBrakingDeceleration = 5;  // m/s²
constexpr float kBrakingGap = 10;          // m; shorter releases do not split a zone
constexpr float kShortestBraking = 6;      // m
// Radius under which the centre line counts as a bend, and the shortest bend.
constexpr float kCornerCurvature = 1.0f / 600;
constexpr float kShortestCorner = 10;
constexpr float kLossRateWindow = 20;  // m either side
// Pulling away from the grid: reaction and grid slot, not any corner's doing.
constexpr float kLaunch = 20;
// A lap that stops this far before the finish line never got there.
constexpr float kFinishSlack = 30;

// When a lap first reached each distance: distance never goes back, time never goes back.
struct Progress {
  std::vector<float> distance, time;

  float TimeAt(float s) const {
    const auto at = std::lower_bound(distance.begin(), distance.end(), s);
    if (at == distance.begin()) return time.front();
    if (at == distance.end()) return time.back();
    const std::size_t j = static_cast<std::size_t>(at - distance.begin());
    const float span = distance[j] - distance[j - 1];
    const float f = span > 0 ? (s - distance[j - 1]) / span : 1;
    return time[j - 1] + (time[j] - time[j - 1]) * f;
  }
};

bool HasPose(const CarData& sample) {
  const CarRotation& r = sample.rotation;
  return r.x != 0 || r.y != 0 || r.z != 0 || r.w != 0;
}

Progress Follow(const CarDataCollection& ghost, const Track& track, float finish) {
  if (ghost.list.empty()) throw std::invalid_argument("a ghost without samples cannot be compared");
  auto finite = [](const CarData& d) {
    return std::isfinite(d.raceTime) && std::isfinite(d.position.x) && std::isfinite(d.position.y) && std::isfinite(d.position.z);
  };
  // Ghosts come from files and the server: a lap with a broken sample is refused whole.
  if (!finite(ghost.startPosition) || !std::all_of(ghost.list.begin(), ghost.list.end(), finite))
    throw std::invalid_argument("a ghost sample holds a number that is not finite");
  const Race::DrivingLine& line = track.line;
  const float length = line.Length();
  Progress progress;
  float previous = track.definition.gridDistance;  // unwrapped, as projected
  auto add = [&](const CarData& sample) {
    const auto projected = line.Project(sample.GetPostion(), line.Wrap(previous));
    float u = projected.distance;
    // A closed line starts again at the finish: keep counting past it.
    if (line.Closed()) u += std::round((previous - u) / length) * length;
    previous = u;
    const float reached = progress.distance.empty() ? u : std::max(progress.distance.back(), u);
    if (reached >= finish) return false;
    progress.distance.push_back(reached);
    progress.time.push_back(progress.time.empty() ? sample.raceTime : std::max(progress.time.back(), sample.raceTime));
    return true;
  };
  // The car stands at its start pose from lights out (race time 0) until it moves.
  if (HasPose(ghost.startPosition)) {
    CarData start = ghost.startPosition;
    start.raceTime = 0;
    add(start);
  }
  bool finished = false;
  for (const CarData& sample : ghost.list)
    if (!add(sample)) {
      finished = true;
      break;
    }
  if (!finished && previous < finish - kFinishSlack)
    throw std::invalid_argument(fmt::format("the lap ends {:.0f} m before the finish line", finish - previous));
  // The clock stopped on the line: the race time is the time at the finish.
  const float raceTime = ghost.GetRaceTime().seconds();
  progress.distance.push_back(finish);
  progress.time.push_back(progress.time.empty() ? raceTime : std::max(progress.time.back(), raceTime));
  return progress;
}

std::vector<BrakingZone> BrakingZones(const std::vector<float>& distance, const std::vector<float>& speed, float step) {
  const std::size_t n = distance.size();
  const std::size_t m = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(kSpeedWindow / step)));
  std::vector<BrakingZone> zones;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t lo = i >= m ? i - m : 0, hi = std::min(n - 1, i + m);
    if (hi == lo) continue;
    const float v = speed[i] / 3.6f;
    const float dv = (speed[hi] - speed[lo]) / 3.6f;
    const float deceleration = -v * dv / (distance[hi] - distance[lo]);
    if (deceleration < kBrakingDeceleration) continue;
    if (!zones.empty() && distance[i] - zones.back().to <= kBrakingGap)
      zones.back().to = distance[i];
    else
      zones.push_back({distance[i], distance[i]});
  }
  std::erase_if(zones, [](const BrakingZone& z) { return z.to - z.from < kShortestBraking; });
  return zones;
}

LapTrace Trace(const Progress& progress, const std::vector<float>& distance, float step, float raceTime) {
  LapTrace trace;
  trace.raceTime = raceTime;
  const float first = distance.front(), last = distance.back();
  for (const float s : distance) trace.time.push_back(progress.TimeAt(s));
  // The clock stops as the car's nose enters the finish, before the last metre or two
  // of the line is driven: speeds end with the last sample.
  const float reach = progress.distance.size() > 1 ? progress.distance[progress.distance.size() - 2] : last;
  float speed = 0;
  for (const float s : distance) {
    const float hi = std::min({last, reach, s + kSpeedWindow});
    const float lo = std::max(first, std::min(s, hi) - kSpeedWindow);
    const float dt = progress.TimeAt(hi) - progress.TimeAt(lo);
    if (dt > 1e-4f) speed = (hi - lo) / dt * 3.6f;
    trace.speed.push_back(speed);
  }
  trace.braking = BrakingZones(distance, trace.speed, step);
  return trace;
}

// The bends of the centre line between the grid and the finish: runs of one turning
// direction tighter than the corner radius.
std::vector<CornerLoss> FindCorners(const LapComparison& c, const Track& track) {
  struct Run {
    std::size_t begin, end;  // point indices, end included
    float sign;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < c.distance.size(); ++i) {
    const float curvature = track.line.At(track.line.Wrap(c.distance[i])).curvature;
    if (std::abs(curvature) < kCornerCurvature) continue;
    const float sign = curvature > 0 ? 1.0f : -1.0f;
    if (!runs.empty() && runs.back().end + 1 == i && runs.back().sign == sign)
      runs.back().end = i;
    else
      runs.push_back({i, i, sign});
  }
  std::erase_if(runs, [&](const Run& r) { return c.distance[r.end] - c.distance[r.begin] < kShortestCorner; });
  std::vector<CornerLoss> corners;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    CornerLoss corner;
    corner.number = static_cast<int>(k) + 1;
    // A bend is mostly one arc: its apex is the middle of where it is tightest.
    std::vector<float> curvature;
    for (std::size_t i = runs[k].begin; i <= runs[k].end; ++i)
      curvature.push_back(std::abs(track.line.At(track.line.Wrap(c.distance[i])).curvature));
    const float tightest = *std::max_element(curvature.begin(), curvature.end());
    std::size_t first = curvature.size(), last = 0;
    for (std::size_t j = 0; j < curvature.size(); ++j)
      if (curvature[j] >= 0.98f * tightest) first = std::min(first, j), last = j;
    corner.apex = c.distance[runs[k].begin + (first + last) / 2];
    // Boundaries on points, so the corners' losses add up exactly to what the lap lost
    // after its launch.
    const std::size_t launch = std::min(runs[0].begin, static_cast<std::size_t>(std::lround(kLaunch / c.step)));
    const std::size_t from = k == 0 ? launch : (runs[k - 1].end + runs[k].begin) / 2;
    const std::size_t to = k + 1 == runs.size() ? c.distance.size() - 1 : (runs[k].end + runs[k + 1].begin) / 2;
    corner.from = c.distance[from];
    corner.to = c.distance[to];
    corner.timeLost = c.difference[to] - c.difference[from];
    corners.push_back(corner);
  }
  return corners;
}

}  // namespace

float LapComparison::LossRate(std::size_t i) const {
  const std::size_t n = distance.size();
  if (n < 2) return 0;
  const std::size_t m = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(kLossRateWindow / step)));
  const std::size_t lo = i >= m ? i - m : 0, hi = std::min(n - 1, i + m);
  return (difference[hi] - difference[lo]) / (distance[hi] - distance[lo]);
}

LapComparison CompareLaps(const CarDataCollection& lap, const CarDataCollection& reference, const Track& track,
                          float step) {
  if (step <= 0) throw std::invalid_argument("the comparison step must be positive");
  const float grid = track.definition.gridDistance;
  const float finish = track.checkpointDistances.back();
  const Progress lapProgress = Follow(lap, track, finish);
  const Progress referenceProgress = Follow(reference, track, finish);

  LapComparison c;
  c.step = step;
  const auto points = static_cast<std::size_t>(std::ceil((finish - grid) / step));
  for (std::size_t k = 0; k < points; ++k) c.distance.push_back(grid + static_cast<float>(k) * step);
  c.distance.push_back(finish);
  c.lap = Trace(lapProgress, c.distance, step, lap.GetRaceTime().seconds());
  c.reference = Trace(referenceProgress, c.distance, step, reference.GetRaceTime().seconds());
  for (std::size_t i = 0; i < c.distance.size(); ++i) c.difference.push_back(c.lap.time[i] - c.reference.time[i]);
  c.finalDifference = c.difference.back();

  for (std::size_t i = 0; i + 1 < track.checkpointDistances.size(); ++i) {
    SplitMark mark;
    mark.position = track.definition.checkpoints[i].position;
    mark.distance = track.checkpointDistances[i];
    mark.difference = lapProgress.TimeAt(mark.distance) - referenceProgress.TimeAt(mark.distance);
    c.splits.push_back(mark);
  }

  c.corners = FindCorners(c, track);
  c.costliest = c.corners;
  std::stable_sort(c.costliest.begin(), c.costliest.end(),
                   [](const CornerLoss& a, const CornerLoss& b) { return a.timeLost > b.timeLost; });
  std::erase_if(c.costliest, [](const CornerLoss& corner) { return corner.timeLost <= 0.0005f; });
  if (c.costliest.size() > 3) c.costliest.resize(3);
  return c;
}

float NiceCeil(float v) {
  if (v <= 0) return 1;
  const float power = std::pow(10.0f, std::floor(std::log10(v)));
  for (const float m : {1.0f, 2.0f, 2.5f, 5.0f, 10.0f})
    if (m * power >= v * 0.999f) return m * power;
  return 10 * power;
}

}  // namespace Redirar
