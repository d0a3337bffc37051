/*
 * Checks the JSON lines by writing real files in temporary directories and parsing them back, then
 * checks that the analytics choice holds once the instance exists. The expected lines are compared
 * as text, so key order and number form count as well as values. That makes them a record of the
 * format: renaming or reordering a parameter fails here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/test_support.h"
#include "services/analytics_initializer.h"
#include "services/event_analytics.h"

namespace {

namespace fs = std::filesystem;
using Tracking::Analytics;
using Tracking::JsonLinesAnalytics;


// Parses into ordered_json, which keeps keys in file order, so that dumping a line again gives
// comparable text. A malformed line throws and fails the test; a file that cannot be opened gives
// an empty list.
std::vector<nlohmann::ordered_json> ReadLines(const fs::path& file) {
  std::vector<nlohmann::ordered_json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
  return lines;
}

TEST(JsonLinesAnalytics, EveryReportIsOneLineWithItsTypedParametersInOrder) {
  struct Case {
    std::function<void(Analytics&)> report;
    std::string line;  // without "at"
  };
  const std::vector<Case> cases = {
      {[](Analytics& a) { a.LogScreen("mainMenu"); }, R"({"event":"screen_view","parameters":{"screen_name":"mainMenu"}})"},
      // 2.1 s of penalty counts as 3 whole seconds; floats keep their decimal form.
      {[](Analytics& a) { a.LogFinishedRace("track-01", 62.513f, 241.5f, 0.215f, 2.1f, 1); },
       R"({"event":"race_finished","parameters":{"track":"track-01","time":62.513,"reaction":0.215,"topSpeed":241.5,"penalty":3.0,"controls":1}})"},
      {[](Analytics& a) { a.LogSale("custom", "bought", 1500); },
       R"({"event":"sale","parameters":{"type":"custom","action":"bought","amount":1500.0}})"},
      {[](Analytics& a) { a.LogGameProgress("firstRaceTime"); },
       R"({"event":"game_progress","parameters":{"milestone":"firstRaceTime"}})"},
      {[](Analytics& a) { a.LogBenchmark("Performance", 58); },
       R"({"event":"benchmark","parameters":{"type":"Performance","fps":58}})"},
      {[](Analytics& a) { a.LogFirstRaceBenchmark("High", 44, false); },
       R"({"event":"benchmark","parameters":{"type":"first_race","fps":44,"preset":"High","finished":0}})"},
      {[](Analytics& a) { a.LogFirstRaceBenchmark("Low", 60, true); },
       R"({"event":"benchmark","parameters":{"type":"first_race","fps":60,"preset":"Low","finished":1}})"},
      {[](Analytics& a) { a.LogException("Failed to authorize device 599"); },
       R"({"event":"exception","parameters":{"message":"Failed to authorize device 599","fatal":0}})"},
  };
  engine::test_support::TempDir dir;
  // The "sub" directory does not exist yet, so this also covers the constructor creating it.
  const fs::path file = dir.path() / "sub" / "analytics.jsonl";
  {
    JsonLinesAnalytics analytics(file);
    EXPECT_TRUE(analytics.IsReady());
    for (const Case& c : cases) c.report(analytics);
    // Timings are for development only.
    analytics.LogIntroTiming(120, "AuthDevice");
    analytics.LogEndRaceTiming(30, "track-01", "GhostEncoding");
  }
  const auto lines = ReadLines(file);
  // Equal counts also prove that the two timing calls wrote nothing.
  ASSERT_EQ(lines.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Works on a copy, from which "at" is checked and then removed, because the time differs on
    // each run and cannot be part of the expected text.
    nlohmann::ordered_json line = lines[i];
    ASSERT_TRUE(line.contains("at") && line["at"].is_string()) << line.dump();
    EXPECT_EQ(line["at"].get<std::string>().back(), 'Z');
    line.erase("at");
    EXPECT_EQ(line.dump(), cases[i].line);
  }
}

TEST(JsonLinesAnalytics, AnotherRunAppendsAndAnUnwritableFileDropsReportsQuietly) {
  engine::test_support::TempDir temp;
  const fs::path dir = temp.path();
  const fs::path file = dir / "analytics.jsonl";
  // Each temporary is destroyed at the end of its statement, which closes the file, so the second
  // one opens it anew as another run would.
  JsonLinesAnalytics(file).LogScreen("first");
  JsonLinesAnalytics(file).LogScreen("second");
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["parameters"]["screen_name"], "second");

  // A directory where the file should be: the game goes on without analytics.
  fs::create_directories(dir / "blocked.jsonl");
  // Opening a directory for writing fails, which puts the object in its failed state from the
  // start; LogScreen then has to return without throwing.
  JsonLinesAnalytics blocked(dir / "blocked.jsonl");
  blocked.LogScreen("lost");
  EXPECT_TRUE(blocked.IsReady()) << "the start-up must not wait for analytics that cannot be written";
}

TEST(AnalyticsInitializer, ChoosesOnceForTheRun) {
  engine::test_support::TempDir temp;
  const fs::path dir = temp.path();
  engine::Engine engine;
  // With development false and a file given, the JSON lines version is built, so the choice can be
  // checked by reading that file.
  Tracking::AnalyticsInitializer::Choose({false, dir / "chosen.jsonl"});
  Analytics& first = Tracking::AnalyticsInitializer::GetInstance().analytics();
  Tracking::AnalyticsInitializer::Choose({true, {}});  // too late: the run has its analytics
  // The same address means that the second Choose did not rebuild the object.
  EXPECT_EQ(&Tracking::AnalyticsInitializer::GetInstance().analytics(), &first);
  first.LogScreen("mainMenu");
  // The analytics object is still alive and its file open; the line can be read already because
  // Send flushes after each event.
  ASSERT_EQ(ReadLines(dir / "chosen.jsonl").size(), 1u);
}

}  // namespace
