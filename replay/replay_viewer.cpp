/*
 * Moves up to four laps along one clock, time_, which playing, scrubbing and the triggers all
 * change and from which the cars' poses and the gaps are read. The constructor checks the laps and
 * compares them once, so a gap later is only a table look-up. OnStart makes a car for each lap;
 * every frame then takes the input, advances the clock if playing and poses the cars. laps_,
 * against_ and cars_ share one index, with the reference lap at 0.
 */
#include "replay/replay_viewer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "ghosts/shadow_car.h"
#include "replay/ghost_pose.h"
#include "track/track.h"

namespace Replay {

engine::Color LapColor(std::size_t i) {
  static constexpr std::array<engine::Color, ReplayViewer::kMaxLaps> colours{
      engine::Color{0.22f, 0.74f, 0.97f, 0.55f}, engine::Color{0.96f, 0.45f, 0.71f, 0.55f},
      engine::Color{0.64f, 0.9f, 0.21f, 0.55f}, engine::Color{0.98f, 0.8f, 0.08f, 0.55f}};
  return colours[i % colours.size()];
}

ReplayViewer::ReplayViewer(std::shared_ptr<const Redirar::Track> track, std::vector<ReplayLap> laps)
    : track_(std::move(track)), laps_(std::move(laps)) {
  if (!track_) throw std::invalid_argument("a replay needs its track");
  if (laps_.empty() || laps_.size() > kMaxLaps) throw std::invalid_argument("a replay plays one to four laps");
  for (const ReplayLap& lap : laps_) {
    if (lap.ghost.list.empty()) throw std::invalid_argument(lap.label + " has no samples");
    duration_ = std::max(duration_, lap.ghost.list.back().raceTime);
  }
  // The comparison needs whole laps; a lap that stops short plays without a gap.
  for (const ReplayLap& lap : laps_) {
    try {
      against_.push_back(Redirar::CompareLaps(lap.ghost, laps_.front().ghost, *track_));
    } catch (const std::invalid_argument& e) {
      spdlog::warn("{} has no live gap: {}", lap.label, e.what());
      // An empty entry keeps against_ in step with laps_, so Gap(i) still looks at the right lap.
      against_.emplace_back();
    }
  }
  if (const auto& self = against_.front())
    for (const Redirar::SplitMark& split : self->splits) {
      // Finds the comparison point nearest the split: with a step of 5 from distance 0, a split at
      // 1203 gives 240.6, so point 241. The min below keeps a split at the very end on the last
      // point.
      const auto i = static_cast<std::size_t>(std::lround((split.distance - self->distance.front()) / self->step));
      splitTimes_.push_back(self->reference.time[std::min(i, self->reference.time.size() - 1)]);
    }
}

void ReplayViewer::OnStart() {
  for (std::size_t i = 0; i < laps_.size(); ++i) {
    engine::GameObject& car = scene().CreateObject("Replay " + laps_[i].label, &gameObject());
    car.SetTag("Shadow");
    cars_.push_back(&car.AddComponent<ShadowCar>(laps_[i].label, LapColor(i)));
  }
  PoseCars();
}

void ReplayViewer::TogglePlay() {
  // Play at the end starts the lap again.
  if (!playing_ && time_ >= duration_) time_ = 0;
  playing_ = !playing_;
}

void ReplayViewer::Scrub(float seconds) {
  time_ = std::clamp(seconds, 0.0f, duration_);
  PoseCars();
}

void ReplayViewer::Faster() { speedIndex_ = std::min(speedIndex_ + 1, kSpeeds.size() - 1); }
// The index is unsigned, so 0 is tested first; subtracting from it would wrap round to a huge
// index.
void ReplayViewer::Slower() { speedIndex_ = speedIndex_ > 0 ? speedIndex_ - 1 : 0; }
void ReplayViewer::SetSpeed(float speed) {
  for (std::size_t i = 0; i < kSpeeds.size(); ++i)
    if (kSpeeds[i] == speed) speedIndex_ = i;
}

std::optional<float> ReplayViewer::Gap(std::size_t i) const {
  if (i == 0 || i >= against_.size() || !against_[i]) return std::nullopt;
  const Redirar::LapComparison& c = *against_[i];
  // The last point of the track the first lap has reached by now.
  const auto& reached = c.reference.time;
  // upper_bound gives the first point reached later than now, and the one before it is wanted:
  // with times 0, 0.5 and 1.0 and the clock at 0.7 it lands on index 2, and difference[1] is
  // returned. This needs the times in ascending order.
  auto at = std::upper_bound(reached.begin(), reached.end(), time_);
  if (at == reached.begin()) return std::nullopt;
  return c.difference[static_cast<std::size_t>(at - reached.begin()) - 1];
}

void ReplayViewer::OnFrame() {
  const float realDelta = engine().time().unscaledDeltaTime;
  ReadInput(realDelta);
  if (playing_) {
    time_ = std::min(time_ + realDelta * Speed(), duration_);
    if (time_ >= duration_) playing_ = false;
  }
  PoseCars();
}

void ReplayViewer::ReadInput(float realDelta) {
  const engine::Input* input = engine::Input::Current();
  if (!input) return;
  using engine::Key;
  if (input->GetKeyDown(Key::Space) || input->GetKeyDown(Key::Return)) TogglePlay();
  if (input->GetKeyDown(Key::J)) Scrub(time_ - kScrubStep);
  if (input->GetKeyDown(Key::L)) Scrub(time_ + kScrubStep);
  if (input->GetButtonDown("ShiftUp") || input->GetKeyDown(Key::E)) Faster();
  if (input->GetButtonDown("ShiftDown") || input->GetKeyDown(Key::Q)) Slower();
  // The triggers wind through the lap at ten times real time, whatever the speed.
  const float wind = input->GetAxis("Throttle") - input->GetAxis("Brake");
  // Pulls of 0.1 or less are ignored as slack. The keys are excluded so that holding one never
  // winds the clock, even if it moves these axes too.
  if (std::abs(wind) > 0.1f && !input->GetKey(Key::W) && !input->GetKey(Key::S) && !input->GetKey(Key::UpArrow) &&
      !input->GetKey(Key::DownArrow))
    Scrub(time_ + wind * 10 * realDelta);
}

void ReplayViewer::PoseCars() {
  // There are no cars before OnStart, so a Scrub made earlier moves only the clock.
  for (std::size_t i = 0; i < cars_.size(); ++i) {
    const Pose pose = GhostPose(laps_[i].ghost, time_);
    cars_[i]->transform().SetPosition(pose.position);
    cars_[i]->transform().SetRotation(pose.rotation);
  }
}

}  // namespace Replay
