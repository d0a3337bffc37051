// `redirar-tool car limits` against the shipped file: the limits the server checks laps
// with are the ones the car model gives now, so a change to the car that leaves the file
// behind fails here instead of refusing players' real laps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/test_support.h"
#include "tools/tool_test_support.h"

namespace {

nlohmann::json Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(CarCommand, TheShippedLimitsAreWhatTheCarModelGives) {
  engine::test_support::TempDir dir;
  const auto written = dir / "car-limits.json";
  ASSERT_EQ(tools_test::Tool("car limits --write '" + written.string() + "'"), 0);
  const nlohmann::json made = Read(written);
  const nlohmann::json shipped = Read(std::filesystem::path(REDIRAR_CONTENT_DIR) / "tracks" / "car-limits.json");
  ASSERT_TRUE(made.is_object() && shipped.is_object());
  // Another build's floating point may round the last digit otherwise; a changed car moves more.
  for (const char* table : {"forward", "boosted", "braking", "sideways"}) {
    ASSERT_EQ(made[table].size(), shipped[table].size()) << table << ": run redirar-tool car limits --write-content";
    for (std::size_t i = 0; i < made[table].size(); ++i)
      EXPECT_NEAR(made[table][i].get<double>(), shipped[table][i].get<double>(), 0.02 + 0.005 * shipped[table][i].get<double>())
          << table << " row " << i << ": run redirar-tool car limits --write-content";
  }
  for (const char* value : {"margin", "top_speed", "speed_step", "boost_seconds"})
    EXPECT_NEAR(made[value].get<double>(), shipped[value].get<double>(), 0.01) << value;
  EXPECT_NE(tools_test::Tool("car limits --write /nonexistent-folder/limits.json"), 0);
}

}  // namespace
