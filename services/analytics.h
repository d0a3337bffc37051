#pragma once
// The one interface through which the game reports to analytics. The reports the
// start-up and the race make so far: screens, non-fatal exceptions, game progress
// milestones and the start-up's step timings. DevelAnalytics writes them to the log.
#include <cstdint>
#include <string>

namespace Tracking {

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void LogScreen(const std::string& name) = 0;
  // A failure worth tracking that the game survived: a fixed English phrase, maybe a code.
  virtual void LogException(const std::string& text) = 0;
  virtual void LogGameProgress(const std::string& action) = 0;
  virtual void LogIntroTiming(std::int64_t milliseconds, const std::string& label) = 0;
  virtual bool IsReady() const = 0;
};

}  // namespace Tracking
