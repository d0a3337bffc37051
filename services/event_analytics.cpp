/*
 * Turns each report into a named event with typed parameters and passes it to the virtual Send, so
 * the Log methods decide what is reported and a subclass decides where it goes. JsonLinesAnalytics
 * appends the events to its file; the first failure to open or write sets failed_, and Send drops
 * events from then on. ParametersJson gives that file and EventJson the same parameter form.
 */
#include "services/event_analytics.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "model/track_time.h"

namespace Tracking {

namespace {

using Json = nlohmann::ordered_json;

// The float as its shortest decimal form, so 62.513f reads back as 62.513 and not as the
// double nearest to it; a whole number keeps ".0" to stay a float.
Json FloatJson(float value) {
  // JSON has no NaN or infinity, so such a value is written as null.
  if (!std::isfinite(value)) return nullptr;
  return std::stod(fmt::format("{}", value));
}

// The ordered object keeps the parameters as they were listed; a repeated name would overwrite the
// earlier value in its old place.
Json ParametersJson(const std::vector<AnalyticsParameter>& parameters) {
  Json object = Json::object();
  for (const AnalyticsParameter& p : parameters) {
    switch (p.type) {
      case AnalyticsParameter::Type::Integer: object[p.name] = p.intValue; break;
      case AnalyticsParameter::Type::Float: object[p.name] = FloatJson(p.floatValue); break;
      case AnalyticsParameter::Type::Text: object[p.name] = p.stringValue; break;
    }
  }
  return object;
}

}  // namespace

void EventAnalytics::LogScreen(const std::string& name) { Send({"screen_view", {{"screen_name", name}}}); }

void EventAnalytics::LogFinishedRace(const std::string& trackName, float raceTime, float topSpeed, float reaction,
                                     float penaltyTime, std::int32_t controlsScheme) {
  Send({"race_finished",
        {{"track", trackName},
         {"time", raceTime},
         {"reaction", reaction},
         {"topSpeed", topSpeed},
         {"penalty", Penalty::PenaltyTime(penaltyTime).getWholeSeconds()},
         {"controls", controlsScheme}}});
}

void EventAnalytics::LogException(const std::string& text) {
  // There is no boolean parameter type, so the flag travels as an integer, 0 for not fatal.
  Send({"exception", {{"message", text}, {"fatal", std::int32_t{0}}}});
}

void EventAnalytics::LogGameProgress(const std::string& action) { Send({"game_progress", {{"milestone", action}}}); }

void EventAnalytics::LogSale(const std::string& type, const std::string& action, std::uint32_t amount) {
  // The cast picks the float constructor: an amount of 5 is written as 5.0.
  Send({"sale", {{"type", type}, {"action", action}, {"amount", static_cast<float>(amount)}}});
}

void EventAnalytics::LogBenchmark(const std::string& type, std::int32_t fps) {
  Send({"benchmark", {{"type", type}, {"fps", fps}}});
}

void EventAnalytics::LogFirstRaceBenchmark(const std::string& preset, std::int32_t fps, bool finished) {
  Send({"benchmark",
        {{"type", std::string("first_race")}, {"fps", fps}, {"preset", preset}, {"finished", std::int32_t{finished}}}});
}

std::string EventJson(const AnalyticsEvent& event) {
  Json line = Json::object();
  line["event"] = event.name;
  line["parameters"] = ParametersJson(event.parameters);
  return line.dump();
}

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code error;
  // The error code keeps a failed creation from throwing; the check after the open catches the
  // result.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
  out_.open(file_, std::ios::app);
  if (!out_) {
    failed_ = true;
    spdlog::error("Cannot open the analytics file \"{}\"; analytics are not recorded", file_.string());
  }
}

void JsonLinesAnalytics::Send(const AnalyticsEvent& event) {
  if (failed_) return;
  Json line = Json::object();
  const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
  line["at"] = fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", now);
  line["event"] = event.name;
  line["parameters"] = ParametersJson(event.parameters);
  // The indent of -1 keeps the object on one line, and the replace handler puts a replacement
  // character for invalid UTF-8, where dump would otherwise throw.
  out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  out_.flush();
  // Tested after the flush, since a buffered write may fail only there.
  if (!out_) {
    failed_ = true;
    spdlog::error("Cannot write the analytics file \"{}\"; analytics are not recorded", file_.string());
  }
}

}  // namespace Tracking
