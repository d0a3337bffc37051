#pragma once
// Analytics as named events with typed parameters, the form an analytics service takes
// them in. EventAnalytics turns each report into its event; JsonLinesAnalytics, the
// desktop's, appends every event as one JSON line to a file, so an operator (or a test)
// reads exactly what the game reported.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "services/analytics.h"

namespace Tracking {

struct AnalyticsParameter {
  enum class Type : std::uint8_t { Integer = 1, Float = 2, Text = 3 };
  AnalyticsParameter(std::string name, std::int32_t value) : name(std::move(name)), intValue(value), type(Type::Integer) {}
  AnalyticsParameter(std::string name, float value) : name(std::move(name)), floatValue(value), type(Type::Float) {}
  AnalyticsParameter(std::string name, std::string value)
      : name(std::move(name)), stringValue(std::move(value)), type(Type::Text) {}
  std::string name;
  std::int32_t intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  Type type;
};

struct AnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> parameters;
};

class EventAnalytics : public Analytics {
 public:
  void LogScreen(const std::string& name) override;
  void LogFinishedRace(const std::string& trackName, float raceTime, float topSpeed, float reaction, float penaltyTime,
                       std::int32_t controlsScheme) override;
  // An "exception" event, so non-fatal failures reach whoever reads the events.
  void LogException(const std::string& text) override;
  void LogGameProgress(const std::string& action) override;
  // Timings only matter while developing; the console analytics shows them.
  void LogIntroTiming(std::int64_t, const std::string&) override {}
  void LogEndRaceTiming(std::int64_t, const std::string&, const std::string&) override {}
  void LogSale(const std::string& type, const std::string& action, std::uint32_t amount) override;
  void LogBenchmark(const std::string& type, std::int32_t fps) override;
  void LogFirstRaceBenchmark(const std::string& preset, std::int32_t fps, bool finished) override;

 protected:
  virtual void Send(const AnalyticsEvent& event) = 0;
};

// One JSON object a line: {"at": UTC time, "event": name, "parameters": {name: value}},
// the parameters in their order, integers and texts as JSON integers and strings and
// floats always with a decimal point. Each line is flushed as it is written, so a crash
// keeps what came before. A file that cannot be opened or written is said once in the log
// and the reports are dropped: analytics never stops the game.
class JsonLinesAnalytics : public EventAnalytics {
 public:
  explicit JsonLinesAnalytics(std::filesystem::path file);
  bool IsReady() const override { return true; }
  void IsReady(bool) override {}
  const std::filesystem::path& File() const { return file_; }

 protected:
  void Send(const AnalyticsEvent& event) override;

 private:
  std::filesystem::path file_;
  std::ofstream out_;
  bool failed_ = false;
};

// One event as its JSON line (without the time and the newline); for the file and tests.
std::string EventJson(const AnalyticsEvent& event);

}  // namespace Tracking
