#pragma once
// A countdown in whole seconds of real time. It counts on the real-time clock, not game
// time, so a paused race (time scale 0) does not hold the room's window; a pause of the
// application itself is subtracted when it resumes.
#include <chrono>
#include <cstdint>

#include "engine/base_behaviour.h"
#include "engine/event.h"

class SecondsCountdownBehaviour : public engine::BaseBehaviour {
 public:
  // Starts from `totalSeconds`, at the current whole second.
  void StartCountdown(std::int32_t totalSeconds);
  void StopCountdown();
  // Real seconds since the application started, rounded up.
  std::int64_t GetSeconds() const;

  // The application was sent away (noted on the wall clock) or came back.
  void Pause();
  void Resume();

  bool IsStarted() const { return started; }
  std::int32_t TotalSeconds() const { return totalSeconds; }

  engine::Event<std::int32_t> OnChange;
  engine::Event<> OnDone;

 protected:
  void OnEnable() override;
  void OnDisable() override { background_.Clear(); }
  void OnFrame() override;

 private:
  void Subtract(std::int64_t seconds);
  engine::Subscriptions background_;

  std::int64_t previousSeconds = 0;
  std::int64_t currentSeconds = 0;
  std::int32_t totalSeconds = 0;
  std::int32_t deltaSeconds = 0;
  bool started = false;
  bool paused = false;
  std::chrono::system_clock::time_point pausedTime;
};
