/*
 * Maps level names to spdlog levels and collects the default logger's lines through an extra sink
 * that is attached while a LogCapture lives. The logger appends to the sink's vector and readers
 * get copies of it, both under the sink's mutex.
 */
#include "engine/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace engine {

bool SetLogLevel(std::string_view level) {
  static constexpr std::pair<std::string_view, spdlog::level::level_enum> kLevels[] = {
      {"debug", spdlog::level::debug},
      {"info", spdlog::level::info},
      {"warning", spdlog::level::warn},
      {"error", spdlog::level::err},
  };
  for (const auto& [name, value] : kLevels) {
    // The match is exact, so "Debug" or "warn" is rejected.
    if (name == level) {
      spdlog::set_level(value);
      return true;
    }
  }
  spdlog::warn("Unknown log level \"{}\"; use debug, info, warning or error", level);
  return false;
}

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<CapturedLine> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 protected:
  // base_sink calls this with mutex_ already held. Locking it again here would deadlock, whereas
  // Lines() is called from outside and must lock.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    lines_.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
  }
  void flush_() override {}

 private:
  std::vector<CapturedLine> lines_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  spdlog::default_logger()->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
  auto& sinks = spdlog::default_logger()->sinks();
  // Compares pointers, so other captures and sinks stay attached.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<CapturedLine> LogCapture::Lines() const { return sink_->Lines(); }

std::vector<CapturedLine> LogCapture::Matching(std::string_view part) const {
  std::vector<CapturedLine> out;
  // Lines() returns a fresh copy, so moving from its elements leaves the sink's own lines intact.
  for (auto& line : Lines())
    if (line.text.find(part) != std::string::npos) out.push_back(std::move(line));
  return out;
}

}  // namespace engine
