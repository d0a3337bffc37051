#include "testing/lap_ghost.h"

#include <fmt/format.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "model/car_data.h"
#include "rules/car_limits.h"
#include "saves/base64.h"
#include "saves/ghost_file.h"
#include "track/track.h"

namespace Redirar::Server::Testing {
namespace {

constexpr float kPi = 3.14159265f;
// The lanes lie this far apart, more than the server lets a copy stray from its original.
constexpr float kLaneSpacing = 0.5f;
constexpr int kLanes = 21;  // 5 m either side of the centre line
constexpr int kWeaves = 8;
constexpr int kWeaveWidths = 3;  // 0.9 m, 1.8 m and 2.7 m either way
constexpr float kWeaveWidth = 0.9f;
constexpr float kLaneRamp = 60.0f;  // metres from the grid slot into the lane

std::shared_ptr<const ::Redirar::Track> ShippedTrack(std::int64_t track) {
  static std::mutex mutex;
  static std::map<std::int64_t, std::shared_ptr<const ::Redirar::Track>> tracks;
  std::lock_guard lock(mutex);
  auto& slot = tracks[track];
  if (!slot) slot = ::Redirar::LoadTrack(fmt::format("{}/track-{:02}.json", TracksDirectory(), track));
  return slot;
}

// How much of the car's limits the made-up laps use.
constexpr float kCaution = 0.97f;

const Rules::CarLimits& CarLimitsOf() {
  static const Rules::CarLimits limits = Rules::ReadCarLimits(Rules::CarLimitsFile(REDIRAR_TRACKS_DIR));
  return limits;
}

}  // namespace

std::string TracksDirectory() { return REDIRAR_TRACKS_DIR; }

Lap MakeLap(std::int64_t track, std::int64_t ms) {
  static std::atomic<int> laps{0};
  const int n = laps++;
  const float lane = static_cast<float>(n % kLanes - kLanes / 2) * kLaneSpacing;
  const float weaves = static_cast<float>(n / kLanes % kWeaves + 1);
  const float side = (n / (kLanes * kWeaves)) % 2 ? -1.0f : 1.0f;
  const auto width = static_cast<float>(n / (kLanes * kWeaves * 2) % kWeaveWidths + 1) * kWeaveWidth;
  const auto t = ShippedTrack(track);
  const float grid = t->definition.gridDistance;
  const float distance = t->RaceDistance() + 1.0f;  // just over the line
  auto place = [&](float along) {
    const float lateral = std::min(1.0f, along / kLaneRamp) *
                          (lane + side * width * std::sin(2 * kPi * weaves * along / distance));
    const engine::Vector3 p = t->RoadPoint(t->line.Wrap(grid + along), lateral);
    return CarPosition{p.x, p.y + 0.5f, p.z};
  };

  // The car takes this line a metre at a time, using `use` of its limits: no faster
  // than its grip allows in a bend, accelerating (boost held for its first seconds) and
  // braking as it can. The share is the one that makes the lap take `ms`; a lap faster
  // than the whole of the car can drive is that profile squeezed, and impossible.
  const Rules::CarLimits& car = CarLimitsOf();
  const float plain = 1 / (1 + car.margin);
  const auto metres = static_cast<std::size_t>(std::ceil(distance)) + 1;
  std::vector<CarPosition> at(metres + 2);
  for (std::size_t i = 0; i < at.size(); ++i) at[i] = place(static_cast<float>(i));
  auto heading = [&](std::size_t i) { return std::atan2(at[i + 1].x - at[i].x, at[i + 1].z - at[i].z); };
  std::vector<float> curvature(metres, 0.0f);
  for (std::size_t i = 2; i + 2 < metres; ++i) {
    float turn = std::abs(heading(i + 1) - heading(i - 2));
    if (turn > kPi) turn = 2 * kPi - turn;
    curvature[i] = turn / 3.0f;
  }
  std::vector<float> v(metres);
  std::vector<double> clock(metres, 0.0);  // seconds to reach each metre
  auto drive = [&](float use) {
    for (std::size_t i = 0; i < metres; ++i) {
      float& speed = v[i];
      for (speed = car.topSpeed * use; speed > 1 && speed * speed * curvature[i] > use * plain * car.SidewaysAt(speed);)
        speed -= 0.25f;
    }
    v[0] = 0;
    double seconds = 0;
    for (std::size_t i = 1; i < metres; ++i) {
      const float push = seconds < car.boostSeconds * 0.8 ? car.BoostedAt(v[i - 1]) : car.ForwardAt(v[i - 1]);
      v[i] = std::min(v[i], std::sqrt(v[i - 1] * v[i - 1] + 2 * use * plain * push));
      seconds += 2.0 / std::max(0.5, static_cast<double>(v[i - 1]) + v[i]);
    }
    for (std::size_t i = metres - 1; i-- > 1;)
      v[i] = std::min(v[i], std::sqrt(v[i + 1] * v[i + 1] + 2 * use * plain * car.BrakingAt(v[i + 1])));
    for (std::size_t i = 1; i < metres; ++i) clock[i] = clock[i - 1] + 2.0 / std::max(0.5, double(v[i - 1]) + v[i]);
    return clock[metres - 1];
  };
  // The samples are a physics step apart; the race clock of the last one reads `ms`.
  const auto steps = static_cast<int>(ms / 20);
  const double want = steps * 0.02;
  float low = 0.05f, high = kCaution;
  if (drive(high) < want) {
    for (int i = 0; i < 24; ++i) {
      const float mid = (low + high) / 2;
      (drive(mid) > want ? low : high) = mid;
    }
    drive(high);
  }
  const double stretch = want / clock[metres - 1];

  auto pose = [&](double seconds) {
    const double want = seconds / stretch;
    std::size_t i = 0;
    while (i + 2 < metres && clock[i + 1] < want) ++i;
    const double f = std::clamp((want - clock[i]) / std::max(1e-9, clock[i + 1] - clock[i]), 0.0, 1.0);
    const float along = static_cast<float>(static_cast<double>(i) + f);
    CarData d;
    d.position = place(along);
    const CarPosition ahead = place(along + 0.5f);
    const float yaw = std::atan2(ahead.x - d.position.x, ahead.z - d.position.z);
    d.rotation = {0, std::sin(yaw / 2), 0, std::cos(yaw / 2)};
    return std::pair{d, along};
  };
  CarDataCollection lap;
  lap.StartPosition(pose(0).first);
  Lap out;
  std::size_t split = 0;
  std::vector<float> gates;  // as distances run from the grid
  for (float d : t->checkpointDistances) {
    float run = d - grid;
    if (t->line.Closed() && run <= 0) run += t->line.Length();
    gates.push_back(run);
  }
  for (int i = 1; i <= steps; ++i) {
    auto [d, along] = pose(i * 0.02);
    d.raceTime = i == steps ? static_cast<float>(ms) / 1000.0f : static_cast<float>(i) * 0.02f;
    lap.AddData(d);
    // The race stamps a split when the car's nose reaches the gate, a few metres early.
    for (; split + 1 < gates.size() && along >= gates[split] - 2.95f; ++split)
      out.splits.push_back(static_cast<std::int64_t>(std::lround(d.raceTime * 1000.0f)));
  }
  Kestrix::Saves::GhostFile file(lap, Kestrix::Saves::GhostFileCompression::LZ4);
  out.ghost = Kestrix::Saves::EncodeBase64(Kestrix::Saves::GhostFileSerializer::Default().serialize(file));
  return out;
}

std::string LapGhost(std::int64_t track, std::int64_t ms) { return MakeLap(track, ms).ghost; }

CarDataCollection Resampled(const CarDataCollection& lap, float factor) {
  CarDataCollection out = lap;
  out.list.clear();
  const auto& s = lap.list;
  for (float j = 0; j / factor <= static_cast<float>(s.size() - 1); ++j) {
    const float u = j / factor;
    const auto i = static_cast<std::size_t>(u);
    const std::size_t k = std::min(s.size() - 1, i + 1);
    const float f = u - static_cast<float>(i);
    auto mix = [f](float a, float b) { return a + (b - a) * f; };
    CarData d;
    d.raceTime = mix(s[i].raceTime, s[k].raceTime) * factor;
    d.position = {mix(s[i].position.x, s[k].position.x), mix(s[i].position.y, s[k].position.y),
                  mix(s[i].position.z, s[k].position.z)};
    CarRotation q{mix(s[i].rotation.x, s[k].rotation.x), mix(s[i].rotation.y, s[k].rotation.y),
                  mix(s[i].rotation.z, s[k].rotation.z), mix(s[i].rotation.w, s[k].rotation.w)};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    d.rotation = {q.x / n, q.y / n, q.z / n, q.w / n};
    out.list.push_back(d);
  }
  return out;
}

}  // namespace Redirar::Server::Testing
