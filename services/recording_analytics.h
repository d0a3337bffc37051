#pragma once
// For tests: an analytics service that keeps what it was told, in order, so a test reads
// which screens, milestones and failures a flow reported.
#include <cstdint>
#include <string>
#include <vector>

#include "services/analytics.h"

namespace Tracking {

class RecordingAnalytics : public Analytics {
 public:
  void LogScreen(const std::string& name) override { screens.push_back(name); }
  void LogException(const std::string& text) override { exceptions.push_back(text); }
  void LogGameProgress(const std::string& action) override { progress.push_back(action); }
  void LogIntroTiming(std::int64_t, const std::string& label) override { timings.push_back(label); }
  void LogFinishedRace(const std::string&, float, float, float, float, std::int32_t) override {}
  void LogEndRaceTiming(std::int64_t, const std::string&, const std::string&) override {}
  void LogSale(const std::string&, const std::string&, std::uint32_t) override {}
  void LogBenchmark(const std::string&, std::int32_t) override {}
  void LogFirstRaceBenchmark(const std::string&, std::int32_t, bool) override {}
  bool IsReady() const override { return true; }
  void IsReady(bool) override {}
  std::vector<std::string> screens, exceptions, progress, timings;
};

}  // namespace Tracking
