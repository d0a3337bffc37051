// The ghost a player keeps, through the built binaries: a shipped trophy ghost and a
// freshly raced best are exported from their stored records, the race also writes its
// ghost file itself, and `ghost decode` reads every one of them back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

#include "engine/test_support.h"
#include "saves/byte_files.h"
#include "saves/object_record.h"

namespace {

using engine::test_support::ReadFile;
using engine::test_support::TempDir;
using engine::test_support::WriteFile;
using namespace Kestrix::Saves;
namespace fs = std::filesystem;

struct Ran {
  int status = 0;
  std::string out, err;
};

Ran Execute(const std::string& binary, const std::string& arguments, const TempDir& dir) {
  const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  const std::string command = "'" + binary + "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

Ran Tool(const std::string& arguments, const TempDir& dir) { return Execute(REDIRAR_TOOL_BINARY, arguments, dir); }

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The samples `ghost decode` printed, as [t, x, y, z, qx, qy, qz, qw] rows.
nlohmann::json DecodedSamples(const std::string& arguments, const TempDir& dir) {
  const Ran run = Tool("ghost decode " + arguments, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  return nlohmann::json::parse(run.out).at("samples");
}

// The delta encoding keeps a micro-unit per step and sums in floats, so the decoded lap
// follows the recorded one to well under a millimetre and a millisecond.
void ExpectSameLap(const nlohmann::json& decoded, const CarDataCollection& recorded) {
  ASSERT_EQ(decoded.size(), recorded.list.size());
  double worstTime = 0, worstPlace = 0;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const CarData& r = recorded.list[i];
    const float want[8] = {r.raceTime, r.position.x, r.position.y, r.position.z,
                           r.rotation.x, r.rotation.y, r.rotation.z, r.rotation.w};
    worstTime = std::max(worstTime, std::abs(decoded[i][0].get<double>() - want[0]));
    for (int k = 1; k < 8; ++k) worstPlace = std::max(worstPlace, std::abs(decoded[i][k].get<double>() - want[k]));
  }
  EXPECT_LT(worstTime, 5e-4);
  EXPECT_LT(worstPlace, 5e-3);
}

CarDataCollection ReadRecord(const fs::path& path) {
  return ReadObjectRecord<CarDataCollection>(ReadBytesFile(path.string()));
}

TEST(GhostExport, AShippedTrophyGhostExportsAsAGhostFileAndAsItsBase64Text) {
  TempDir dir;
  const fs::path record = fs::path(REDIRAR_CONTENT_DIR) / "Shadows/track-01/track-01-gold.dat";
  const Ran info = Tool("ghost info " + Quoted(record), dir);
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("kind: stored ghost record\nobject id: track-01-gold\n"), std::string::npos) << info.out;

  ASSERT_EQ(Tool("ghost export " + Quoted(record) + " -o " + Quoted(dir / "gold.kxt"), dir).status, 0);
  ASSERT_EQ(Tool("ghost export --base64 " + Quoted(record) + " -o " + Quoted(dir / "gold.b64"), dir).status, 0);
  // On standard output the same Base64 text, with a line break for the terminal.
  const Ran printed = Tool("ghost export --base64 " + Quoted(record), dir);
  EXPECT_EQ(printed.out, ReadFile(dir / "gold.b64") + "\n");

  const nlohmann::json samples = DecodedSamples(Quoted(dir / "gold.kxt"), dir);
  EXPECT_EQ(DecodedSamples("--base64 " + Quoted(dir / "gold.b64"), dir), samples);
  ExpectSameLap(samples, ReadRecord(record));
  EXPECT_NE(Tool("ghost info " + Quoted(dir / "gold.b64"), dir).out.find("kind: ghost file (Base64 text)\n"),
            std::string::npos);
  EXPECT_NE(Tool("ghost info " + Quoted(dir / "gold.kxt"), dir).out.find("kind: ghost file\n"), std::string::npos);

  // A ghost file is not exported again: the command says what it was given.
  const Ran again = Tool("ghost export " + Quoted(dir / "gold.kxt"), dir);
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("is a ghost file already"), std::string::npos) << again.err;
}

TEST(GhostExport, AFreshlyRacedBestIsTheGhostFileTheRaceWroteItself) {
  TempDir dir;
  const fs::path data = dir / "data";
  const Ran race = Execute(REDIRAR_GAME_BINARY,
                           "--data-dir " + Quoted(data) + " race --track 01 --autopilot --skill 0.8 --seed 5 --ghost-out " +
                               Quoted(dir / "raced.kxt"),
                           dir);
  ASSERT_EQ(race.status, 0) << race.err;
  ASSERT_NE(race.out.find("\nvalid\n"), std::string::npos) << race.out;
  fs::path best;
  for (const auto& entry : fs::recursive_directory_iterator(data))
    if (entry.path().filename() == "track-01-playerBest.dat") best = entry.path();
  ASSERT_FALSE(best.empty()) << "the race stored no best ghost";

  ASSERT_EQ(Tool("ghost export " + Quoted(best) + " -o " + Quoted(dir / "exported.kxt"), dir).status, 0);
  // Both roads give the bytes the game would upload, so they agree to the byte.
  EXPECT_EQ(ReadFile(dir / "exported.kxt"), ReadFile(dir / "raced.kxt"));
  const nlohmann::json samples = DecodedSamples(Quoted(dir / "raced.kxt"), dir);
  ExpectSameLap(samples, ReadRecord(best));
  EXPECT_NE(race.out.find("Ghost samples: " + std::to_string(samples.size()) + "\n"), std::string::npos) << race.out;
}

TEST(GhostExport, AnInvalidRaceStillWritesItsGhostFile) {
  TempDir dir;
  const Ran race = Execute(REDIRAR_GAME_BINARY,
                           "race --data-dir " + Quoted(dir / "data") + " --track 01 --seed 5 --cut --ghost-out " +
                               Quoted(dir / "cut.kxt"),
                           dir);
  ASSERT_EQ(race.status, 0) << race.err;
  ASSERT_NE(race.out.find("invalid"), std::string::npos) << race.out;
  const nlohmann::json samples = DecodedSamples(Quoted(dir / "cut.kxt"), dir);
  EXPECT_NE(race.out.find("Ghost samples: " + std::to_string(samples.size()) + "\n"), std::string::npos) << race.out;
  EXPECT_GT(samples.size(), 1000u);
}

TEST(GhostExport, ADamagedRecordGetsTheObjectStoresErrorAndExitsOne) {
  TempDir dir;
  std::string bytes = ReadFile(fs::path(REDIRAR_CONTENT_DIR) / "Shadows/track-01/track-01-bronze.dat");
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x40);
  WriteFile(dir / "flipped.dat", bytes);
  WriteFile(dir / "short.dat", bytes.substr(0, 300));
  const struct {
    const char* file;
    const char* error;
  } cases[] = {{"flipped.dat", "Damaged object record: checksum\n"}, {"short.dat", "Damaged object record: "}};
  for (const auto& c : cases) {
    for (const std::string& command : {"ghost export -o " + Quoted(dir / "out.kxt") + " ", std::string("ghost info ")}) {
      const Ran run = Tool(command + Quoted(dir / c.file), dir);
      SCOPED_TRACE(command + c.file);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
    }
    EXPECT_FALSE(fs::exists(dir / "out.kxt"));
  }
}

}  // namespace
