#pragma once
// Analytics for development builds and the desktop: every report is a log line, and it
// is ready at once.
#include <spdlog/spdlog.h>

#include "services/analytics.h"

namespace Tracking {

class DevelAnalytics : public Analytics {
 public:
  void LogScreen(const std::string& name) override { spdlog::info("Logging screen \"{}\"", name); }
  void LogException(const std::string& text) override { spdlog::error("Logging exception: {}", text); }
  void LogGameProgress(const std::string& action) override { spdlog::info("Logging game progress: {}", action); }
  void LogIntroTiming(std::int64_t milliseconds, const std::string& label) override {
    spdlog::info("Loading::Intro::{} = {}ms", label, milliseconds);
  }
  bool IsReady() const override { return true; }
};

}  // namespace Tracking
