#pragma once
// A timer the refuel and free-coins buttons count down in real time, and its text as the
// player reads it ("1h 5min", "2min 5sec", "59sec"): each unit cut, never rounded, so the
// text never promises a moment earlier than the server will agree to.
#include <cstdint>
#include <string>

namespace Kestrix {

class Countdown {
 public:
  Countdown() = default;
  explicit Countdown(float seconds) : totalSeconds(seconds) {}
  explicit Countdown(std::uint32_t seconds) : totalSeconds(static_cast<float>(seconds)) {}

  void Start(float seconds) {
    totalSeconds = seconds;
    isRunning = true;
  }
  void Stop() {
    totalSeconds = 0;
    isRunning = false;
  }
  // Takes `timePassed` seconds off; returns true on the call at which it ran out.
  bool Apply(float timePassed);
  // The remaining seconds rounded up.
  std::uint32_t GetTotalSeconds() const;
  bool IsRunning() const { return isRunning; }
  std::string ToString() const;

  float totalSeconds = 0;
  bool isRunning = false;
};

}  // namespace Kestrix
