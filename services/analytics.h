#pragma once
// The one interface through which the game reports to analytics: screens, finished
// races, sales, first-time progress milestones, frame-rate measurements, step timings
// and non-fatal exceptions. Reporters reach the chosen implementation through
// AnalyticsInitializer (services/analytics_initializer.h) or are handed it.
#include <cstdint>
#include <string>

namespace Tracking {

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void LogScreen(const std::string& name) = 0;
  // Race time, top speed (display unit), reaction and penalty in seconds; the controls
  // scheme as the options number it (0 tilt, 1 touch).
  virtual void LogFinishedRace(const std::string& trackName, float raceTime, float topSpeed, float reaction,
                               float penaltyTime, std::int32_t controlsScheme) = 0;
  // A failure worth tracking that the game survived: a fixed English phrase, maybe a code.
  virtual void LogException(const std::string& text) = 0;
  virtual void LogGameProgress(const std::string& action) = 0;
  virtual void LogIntroTiming(std::int64_t milliseconds, const std::string& label) = 0;
  virtual void LogEndRaceTiming(std::int64_t milliseconds, const std::string& track, const std::string& label) = 0;
  virtual void LogSale(const std::string& type, const std::string& action, std::uint32_t amount) = 0;
  virtual void LogBenchmark(const std::string& type, std::int32_t fps) = 0;
  virtual void LogFirstRaceBenchmark(const std::string& preset, std::int32_t fps, bool finished) = 0;
  virtual bool IsReady() const = 0;
  virtual void IsReady(bool ready) = 0;
};

}  // namespace Tracking
