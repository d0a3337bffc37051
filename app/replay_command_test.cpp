// `redirar replay` without a window: the shipped trophy laps played through, their gaps
// at the finish the comparison's, and the files or tracks it cannot use refused.
#include <gtest/gtest.h>

#include <sstream>

#include "app/replay_command.h"
#include "engine/test_support.h"
#include "saves/byte_files.h"
#include "saves/ghost_file.h"
#include "saves/object_record.h"

namespace app {
namespace {

const std::string kShadows = std::string(REDIRAR_DEFAULT_CONTENT_DIR) + "/Shadows/track-03/track-03-";

struct Replayed {
  int status;
  std::string out, err;
};

Replayed Replay(const ReplayCommandOptions& options) {
  std::ostringstream out, err;
  const int status = RunReplay(options, nullptr, 0, {}, out, err);
  return {status, out.str(), err.str()};
}

TEST(ReplayCommand, PlaysTheLapsThroughAndGivesTheirGapsAtTheFinish) {
  const Replayed run = Replay({{kShadows + "gold.dat", kShadows + "silver.dat", kShadows + "bronze.dat"}, "", 0, ""});
  ASSERT_EQ(run.status, 0) << run.err;
  // The same figures `redirar-tool ghost compare` prints for these laps.
  EXPECT_NE(run.out.find("track-03-gold: 01:16.959\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("track-03-silver against track-03-gold: +4.339 s\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("track-03-bronze against track-03-gold: +11.238 s\n"), std::string::npos) << run.out;
}

TEST(ReplayCommand, AGhostFileNeedsItsTrackNamedAndBadInputIsRefused) {
  engine::test_support::TempDir dir;
  // A ghost file carries no track: --track names it.
  const auto gold = Kestrix::Saves::ReadObjectRecord<CarDataCollection>(Kestrix::Saves::ReadBytesFile(kShadows + "gold.dat"));
  const std::string file = (dir.path() / "lap.ghost").string();
  Kestrix::Saves::GhostFile ghost(gold, Kestrix::Saves::GhostFileCompression::LZ4);
  Kestrix::Saves::WriteBytesFileAtomically(file, Kestrix::Saves::GhostFileSerializer::Default().serialize(ghost));
  const struct {
    ReplayCommandOptions options;
    int status;
    std::string says;
  } cases[] = {
      {{{file}, "", 0, ""}, 2, "name it with --track"},
      {{{file}, "03", 0, ""}, 0, "lap: 01:16.959"},
      {{{file}, "track-03", 0, ""}, 0, "lap: 01:16.959"},
      {{{file}, "99", 0, ""}, 2, "Unknown track 99"},
      {{{file}, "../../etc", 0, ""}, 2, "Unknown track"},
      {{{(dir.path() / "missing.dat").string()}, "03", 0, ""}, 2, "missing.dat"},
  };
  for (const auto& c : cases) {
    const Replayed run = Replay(c.options);
    EXPECT_EQ(run.status, c.status) << c.says << run.err;
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
  }
}

}  // namespace
}  // namespace app
