#pragma once
// Logging goes through spdlog's default logger, so every folder just calls spdlog::info
// and friends. The game sets the level once from its command line; tests capture lines
// to check what a component reported.
#include <spdlog/common.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Sets the default logger's level from a flag value: "debug", "info", "warning" or
// "error". Returns false (and leaves the level as it was) for any other text.
bool SetLogLevel(std::string_view level);

struct CapturedLine {
  spdlog::level::level_enum level;
  std::string text;
};

// Collects what the default logger writes while it lives. Lines below the logger's
// level never reach it, as with any other sink.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<CapturedLine> Lines() const;
  // Lines whose text contains `part`.
  std::vector<CapturedLine> Matching(std::string_view part) const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace engine
