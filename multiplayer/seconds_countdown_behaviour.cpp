/*
 * Counts down by comparing the real-time clock, rounded up to whole seconds, with the value kept
 * from an earlier frame. Frames and the return from a pause both go through Subtract, which tells
 * listeners the new total and, at zero, ends the countdown.
 */
#include "multiplayer/seconds_countdown_behaviour.h"

#include <algorithm>
#include <cmath>

#include "engine/device.h"
#include "engine/engine.h"

void SecondsCountdownBehaviour::StartCountdown(std::int32_t seconds) {
  totalSeconds = std::max(0, seconds);
  previousSeconds = currentSeconds = GetSeconds();
  started = true;
  // A player waits out a room's countdown and window watching, not touching.
  engine::KeepScreenOn(true);
}

void SecondsCountdownBehaviour::StopCountdown() {
  started = false;
  previousSeconds = currentSeconds = 0;
  deltaSeconds = 0;
  engine::KeepScreenOn(false);
}

std::int64_t SecondsCountdownBehaviour::GetSeconds() const {
  return static_cast<std::int64_t>(std::ceil(engine().time().realtimeSinceStartup));
}

void SecondsCountdownBehaviour::Pause() {
  paused = true;
  pausedTime = std::chrono::system_clock::now();
}

void SecondsCountdownBehaviour::Resume() {
  if (!paused) return;
  paused = false;
  if (!started) return;
  const std::chrono::duration<double> away = std::chrono::system_clock::now() - pausedTime;
  // The clock is read afresh so that the next frame does not count the time away again; the wall
  // clock alone supplies it, rounded up, so 2.3 s away takes off 3.
  previousSeconds = currentSeconds = GetSeconds();
  Subtract(static_cast<std::int64_t>(std::ceil(away.count())));
}

void SecondsCountdownBehaviour::OnEnable() {
  background_.Add(engine::ApplicationPause(), [this](bool away) { away ? Pause() : Resume(); });
}

void SecondsCountdownBehaviour::OnFrame() {
  if (!started || paused) return;
  currentSeconds = GetSeconds();
  if (currentSeconds <= previousSeconds) return;
  const std::int64_t moved = currentSeconds - previousSeconds;
  previousSeconds = currentSeconds;
  Subtract(moved);
}

void SecondsCountdownBehaviour::Subtract(std::int64_t seconds) {
  // Capped at what is left, so the total stops at 0.
  deltaSeconds = static_cast<std::int32_t>(std::min<std::int64_t>(seconds, totalSeconds));
  totalSeconds -= deltaSeconds;
  OnChange(totalSeconds);
  if (totalSeconds > 0) return;
  // Stopping comes first, so a handler of OnDone can start the next countdown without it being
  // stopped here.
  StopCountdown();
  OnDone();
}
