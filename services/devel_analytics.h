/*
 * Formats each report straight into a single spdlog message and keeps no state of its own, so
 * calls may come in any order. Exceptions go out at error level and the rest at info level. The
 * step timings are written here too, although the JSON lines version leaves them out.
 */
#pragma once
// Analytics for development builds: every report is a log line, and it is ready at once.
#include <spdlog/spdlog.h>

#include "services/analytics.h"

namespace Tracking {

class DevelAnalytics : public Analytics {
 public:
  void LogScreen(const std::string& name) override { spdlog::info("Logging screen \"{}\"", name); }
  void LogFinishedRace(const std::string& trackName, float raceTime, float topSpeed, float reaction, float penaltyTime,
                       std::int32_t controlsScheme) override {
    // The arguments follow the placeholders in the text, not the parameter list: penalty comes
    // before speed and reaction.
    spdlog::info(
        "Logging finished race on track \"{}\", with time {}, penalty {}, speed {}, reaction {} and controls scheme {}",
        trackName, raceTime, penaltyTime, topSpeed, reaction, controlsScheme);
  }
  void LogException(const std::string& text) override { spdlog::error("Logging exception: {}", text); }
  void LogGameProgress(const std::string& action) override { spdlog::info("Logging game progress: {}", action); }
  void LogIntroTiming(std::int64_t milliseconds, const std::string& label) override {
    spdlog::info("Loading::Intro::{} = {}ms", label, milliseconds);
  }
  void LogEndRaceTiming(std::int64_t milliseconds, const std::string& track, const std::string& label) override {
    spdlog::info("EndRace::{}::{} = {}ms", track, label, milliseconds);
  }
  void LogSale(const std::string& type, const std::string& action, std::uint32_t amount) override {
    spdlog::info("{}::{} = {} coins", type, action, amount);
  }
  void LogBenchmark(const std::string& type, std::int32_t fps) override {
    spdlog::info("Benchmark::{} = {} fps", type, fps);
  }
  void LogFirstRaceBenchmark(const std::string& preset, std::int32_t fps, bool finished) override {
    // The last placeholder is empty or "not ", so preset "High" at 44 fps with finished false ends
    // in "High = 44 fps (not finished)".
    spdlog::info("Benchmark::FirstRace::{} = {} fps ({}finished)", preset, fps, finished ? "" : "not ");
  }
  bool IsReady() const override { return true; }
  // The value is ignored, since the getter is constantly true.
  void IsReady(bool) override {}
};

}  // namespace Tracking
