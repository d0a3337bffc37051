#pragma once
// The replay viewer: up to four laps of one track played together on it, each as a
// shadow car posed from its samples at the viewer's own clock. The clock runs on real
// time times the chosen speed (x0.25 to x4), stops and starts, and jumps to any moment
// (the timeline's scrub); the race clock and the game's time scale play no part, so a
// paused game menu cannot stop a replay and a replay cannot start a race.
//
// The first lap is the reference: the live gap of each other lap is how much later (or
// earlier) it reached the track distance the first lap has reached now, read from the
// same comparison along the track the lap analysis page draws, and the timeline's split
// marks are the first lap's crossings of the split checkpoints.
//
// Keys, mouse and gamepad (read every frame):
//   Space, Return, gamepad A   play or pause
//   J / L                      back or on 5 s
//   Q / E, gamepad shoulders   slower or faster
//   C, gamepad Y               the next camera
//   gamepad triggers           wind back or on, held
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "ghosts/lap_comparison.h"
#include "model/car_data.h"

class ShadowCar;
namespace Redirar {
struct Track;
}

namespace Replay {

struct ReplayLap {
  std::string label;  // drawn above its car and beside its gap: "Your best", a nickname, a file name
  CarDataCollection ghost;
};

class ReplayViewer : public engine::BaseBehaviour {
 public:
  static constexpr std::array<float, 5> kSpeeds{0.25f, 0.5f, 1, 2, 4};
  static constexpr std::size_t kMaxLaps = 4;
  static constexpr float kScrubStep = 5;  // s, one press of J or L

  // Throws std::invalid_argument for no laps, more than four, or a lap without samples.
  ReplayViewer(std::shared_ptr<const Redirar::Track> track, std::vector<ReplayLap> laps);

  void Play() { playing_ = true; }
  void Pause() { playing_ = false; }
  void TogglePlay();
  bool Playing() const { return playing_; }
  // Moves the clock to `seconds` of race time, kept within the lap; the cars go there at once.
  void Scrub(float seconds);
  float Time() const { return time_; }
  // The longest lap's race time: where the timeline ends.
  float Duration() const { return duration_; }
  void Faster();
  void Slower();
  void SetSpeed(float speed);  // one of kSpeeds; others are ignored
  float Speed() const { return kSpeeds[speedIndex_]; }

  const std::vector<ReplayLap>& Laps() const { return laps_; }
  const std::vector<ShadowCar*>& Cars() const { return cars_; }
  // Lap `i` against the first at this moment, s (positive: behind); nothing for the
  // first lap, before the first lap has left the grid, or for laps that do not compare.
  std::optional<float> Gap(std::size_t i) const;
  // The first lap's race time at each split checkpoint, for the timeline's marks.
  const std::vector<float>& SplitTimes() const { return splitTimes_; }
  const Redirar::Track& Track() const { return *track_; }

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void PoseCars();
  void ReadInput(float realDelta);

  std::shared_ptr<const Redirar::Track> track_;
  std::vector<ReplayLap> laps_;
  std::vector<std::optional<Redirar::LapComparison>> against_;  // lap i against lap 0
  std::vector<float> splitTimes_;
  std::vector<ShadowCar*> cars_;
  float time_ = 0;
  float duration_ = 0;
  std::size_t speedIndex_ = 2;
  bool playing_ = true;
};

// The label colours of the four cars, in lap order.
engine::Color LapColor(std::size_t i);

}  // namespace Replay
