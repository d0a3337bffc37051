/*
 * Checks the object store, the preferences wrapper, the session and the statistic record against
 * real files and objects. The fixture gives a store test a fresh temporary directory and one
 * profile; the test saves an object, reads it back or tampers with its file, then looks at both
 * the result and what is left on disk. Three outcomes are kept apart: a missing or damaged object
 * reads as nothing, an object of the wrong class throws, and a failed write throws.
 */
#include "saves/object_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/atomic_file.h"
#include "engine/device.h"
#include "engine/test_support.h"
#include "saves/player_preferences.h"
#include "model/session.h"

namespace {

using namespace Kestrix::Saves;
using engine::test_support::TempDir;

// Fills each field that ExpectSameStatistic compares. 0.215 and 12.345 have no exact float form,
// and split 2 is set before split 1, so neither a rounded value nor a lost position would pass for
// the original.
Statistic SampleStatistic(const std::string& scene, float time) {
  Statistic s(scene);
  s.TopSpeed(254.5f);
  s.SetGapTime(2, 12.345f);
  s.SetGapTime(1, 23.5f);
  s.RoundTime = time;
  s.StartReaction = 0.215f;
  s.WorldRank = 12;
  s.NationalRank = 3;
  s.WorldRecord = 40.125f;
  s.NationalRecord = 41.5f;
  return s;
}

// Floats are compared without a tolerance: a format that rounded 12.345 to fewer digits than a
// float needs would fail here.
void ExpectSameStatistic(const Statistic& a, const Statistic& b) {
  EXPECT_EQ(a.roundId, b.roundId);
  EXPECT_EQ(a.topSpeed, b.topSpeed);
  EXPECT_EQ(a.gapTimes, b.gapTimes);
  EXPECT_EQ(a.RoundTime, b.RoundTime);
  EXPECT_EQ(a.StartReaction, b.StartReaction);
  EXPECT_EQ(a.WorldRank, b.WorldRank);
  EXPECT_EQ(a.NationalRank, b.NationalRank);
  EXPECT_EQ(a.WorldRecord, b.WorldRecord);
  EXPECT_EQ(a.NationalRecord, b.NationalRecord);
}

std::string ReadAll(const std::filesystem::path& path) { return engine::test_support::ReadFile(path); }

// The order of the members matters: `dir` is built first because `store` takes its path, and it is
// destroyed last. GoogleTest makes a new fixture for each test, so no test sees another's files.
struct StoreFixture : ::testing::Test {
  TempDir dir;
  ObjectStore store{dir.path(), "player-7"};
};

TEST_F(StoreFixture, FilesLieInTheProfileDirectoryWithTheDatExtension) {
  EXPECT_EQ(store.getFilePath("playerStats-track-harbour"), dir / "player-7" / "playerStats-track-harbour.dat");
  // The part after the last dot is an extension and is replaced.
  EXPECT_EQ(store.getFilePath("benchmarks.json"), dir / "player-7" / "benchmarks.dat");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "player-7"));
}

TEST_F(StoreFixture, IdsThatWouldLeaveTheirDirectoryAreRefused) {
  // The last entry is given its length, 3, because a plain "a\0b" literal would end at the null
  // character and become the ordinary id "a".
  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../escape", "a/b", "a\\b", std::string("a\0b", 3)}) {
    EXPECT_THROW(store.getFilePath(bad), std::invalid_argument) << bad;
    // An empty id is swapped for "/" on this line, so the empty string is tested as an object id
    // but not as a profile id.
    EXPECT_THROW(store.SetProfileId(bad.empty() ? "/" : bad), std::invalid_argument) << bad;
  }
  EXPECT_THROW(store.getProfileDirectoryPath("../../etc"), std::invalid_argument);
}

TEST_F(StoreFixture, RecordsReadBackExactly) {
  const Statistic stored = SampleStatistic("track-harbour", 47.251f);
  store.save(stored);
  const std::optional<Statistic> loaded = store.load<Statistic>(stored.GetObjectId());
  ASSERT_TRUE(loaded);
  ExpectSameStatistic(*loaded, stored);

  CarDataCollection ghost;
  ghost.SetCollectionId("track-harbour", "playerBest");
  ghost.StartPosition({0, {1.5f, 0.25f, -3}, {0, 0.7071068f, 0, 0.7071068f}});
  for (int i = 0; i < 100; ++i)
    ghost.AddData({i * 0.02f, {i * 0.1f + 0.0001f, 0.3f, -i * 0.37f}, {0, 0.1f * i, 0, 0.99f}});
  ghost.index = 5;
  store.save(ghost);
  const auto again = store.load<CarDataCollection>(ghost.GetObjectId());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->objectId, ghost.objectId);
  EXPECT_EQ(again->list, ghost.list);
  EXPECT_EQ(again->startPosition, ghost.startPosition);
  EXPECT_EQ(again->index, 5);
}

TEST_F(StoreFixture, AMissingObjectIsNothingAndCreatesNoFile) {
  EXPECT_FALSE(store.load<Statistic>("playerStats-track-never"));
  EXPECT_FALSE(std::filesystem::exists(store.getFilePath("playerStats-track-never")));
  // The inner parentheses keep the comma of `std::map<std::string, int>` from splitting the
  // macro's argument in two.
  EXPECT_FALSE((store.loadFromJson<std::map<std::string, int>>("benchmarks")));
  store.Delete("playerStats-track-never");  // nothing to delete is fine
}

TEST_F(StoreFixture, ADamagedRecordIsDeletedAndReadsAsMissing) {
  const Statistic stored = SampleStatistic("track-harbour", 47.251f);
  store.save(stored);
  const auto path = store.getFilePath(stored);
  const std::string good = ReadAll(path);
  std::string flipped = good;
  // Flips the lowest bit of one byte near the end. The length stays the same, so only a check of
  // the content can notice it.
  flipped[flipped.size() - 30] ^= 0x01;
  const std::vector<std::pair<const char*, std::string>> damages = {
      {"empty", ""},
      {"one byte", good.substr(0, 1)},
      {"half", good.substr(0, good.size() / 2)},
      {"all but the last byte", good.substr(0, good.size() - 1)},
      {"one bit changed", flipped},
      {"not a record", "{\"roundId\": \"track-harbour\"}"},
      {"trailing garbage", good + "x"},
  };
  for (const auto& [what, bytes] : damages) {
    engine::test_support::WriteFile(path, bytes);
    EXPECT_FALSE(store.load<Statistic>(stored.GetObjectId())) << what;
    EXPECT_FALSE(std::filesystem::exists(path)) << what;
  }
}

TEST_F(StoreFixture, ARecordOfAnotherClassIsAnError) {
  CarDataCollection ghost;
  // Stores a ghost under the id a statistic would use, so the file is whole but holds the wrong
  // class. Unlike a damaged record, it makes the load throw and stays on disk.
  ghost.SetObjectId("playerStats-track-harbour");
  store.save(ghost);
  EXPECT_THROW(store.load<Statistic>("playerStats-track-harbour"), InvalidObjectType);
  EXPECT_TRUE(std::filesystem::exists(store.getFilePath("playerStats-track-harbour")));
}

TEST_F(StoreFixture, AWriterKilledBeforeTheRenameLeavesTheOldObject) {
  const Statistic old = SampleStatistic("track-harbour", 50.0f);
  store.save(old);
  // The write is cut short in a child process so that the test itself survives. The hook is set
  // after the fork and thus exists in the child alone; `_exit` runs no destructors, so the child
  // does not tear down the fixture the parent still needs.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine::SetAtomicWriteHookForTests([](const std::filesystem::path&) { ::_exit(42); });
    store.save(SampleStatistic("track-harbour", 41.0f));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS means something only after a normal exit. Code 42 comes from the hook; 0 would
  // mean the save ran to its end without reaching it.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 42) << "the writer did not die at the hook";

  const auto loaded = store.load<Statistic>(old.GetObjectId());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->RoundTime, 50.0f);
  // The next write goes through as usual.
  store.save(SampleStatistic("track-harbour", 41.0f));
  EXPECT_EQ(store.load<Statistic>(old.GetObjectId())->RoundTime, 41.0f);
}

TEST_F(StoreFixture, AFailedWriteReachesTheCaller) {
  // A directory where the file should be: the rename cannot replace it, whoever runs this.
  const auto path = store.getFilePath("playerStats-track-harbour");
  std::filesystem::create_directories(path / "inside");
  EXPECT_THROW(store.save(SampleStatistic("track-harbour", 41.0f)), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_directory(path / "inside"));
  EXPECT_FALSE(store.load<Statistic>("playerStats-track-harbour"));
}

struct Benchmarks : ISaveable {
  int firstRace = 0;
  std::string preset;
  std::string GetObjectId() const override { return "benchmarks"; }
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(Benchmarks, firstRace, preset)
};

TEST_F(StoreFixture, JsonObjectsAcceptAByteOrderMarkAndKeepAFileTheyCannotRead) {
  Benchmarks b;
  b.firstRace = 58;
  b.preset = "High";
  store.saveAsJson(b);
  EXPECT_EQ(ReadAll(store.getFilePath(b)), R"({"firstRace":58,"preset":"High"})");

  engine::test_support::WriteFile(store.getFilePath(b), "\xEF\xBB\xBF{\"firstRace\": 30, \"preset\": \"Low\"}");
  const auto withMark = store.loadFromJson<Benchmarks>("benchmarks");
  ASSERT_TRUE(withMark);
  EXPECT_EQ(withMark->firstRace, 30);

  engine::test_support::WriteFile(store.getFilePath(b), "{\"firstRace\": ");
  // Cut-off JSON reads as nothing but its file stays, whereas a damaged binary record is deleted.
  EXPECT_FALSE(store.loadFromJson<Benchmarks>("benchmarks"));
  EXPECT_TRUE(std::filesystem::exists(store.getFilePath(b)));
}

TEST(ObjectStoreDeviceAccount, DeletingItsDirectoryWorksWhetherOrNotItExists) {
  TempDir dir;
  // The data directory is process-wide state, so it is set before the default store is built and
  // reset at the end for the tests that follow.
  engine::SetDataDirectory(dir.path());
  ObjectStore store;  // the device account
  EXPECT_EQ(store.ProfileId(), engine::DeviceId());
  store.DeleteDeviceAccountProfile();
  EXPECT_FALSE(std::filesystem::exists(dir / engine::DeviceId()));

  store.save(SampleStatistic("track-harbour", 50.0f));
  EXPECT_TRUE(std::filesystem::exists(dir / engine::DeviceId() / "playerStats-track-harbour.dat"));
  store.DeleteDeviceAccountProfile();
  EXPECT_FALSE(std::filesystem::exists(dir / engine::DeviceId()));
  engine::SetDataDirectory({});
}

TEST(PlayerPreferences, BooleansAreTheIntegerOne) {
  TempDir dir;
  engine::Preferences store(dir / "preferences.json");
  PlayerPreferences prefs(store);
  EXPECT_TRUE(prefs.GetBool(PreferenceKeys::kRateOurGameDone, true));  // missing reads as the default
  EXPECT_FALSE(prefs.GetBool(PreferenceKeys::kRateOurGameDone, false));
  prefs.SetBool(PreferenceKeys::kRateOurGameDone, true);
  EXPECT_EQ(store.GetInt(PreferenceKeys::kRateOurGameDone), 1);
  EXPECT_TRUE(prefs.GetBool(PreferenceKeys::kRateOurGameDone, false));
  // A stored 2 reads as false even with a default of true, since GetBool compares the stored
  // integer with 1 and the default counts only for a missing key.
  store.SetInt(PreferenceKeys::kRateOurGameDone, 2);
  EXPECT_FALSE(prefs.GetBool(PreferenceKeys::kRateOurGameDone, true));
  EXPECT_EQ(prefs.GetString(PreferenceKeys::kRateOurGameLast, PreferenceKeys::kNeverDateTime), "1970-01-01 00:00:00");
  prefs.Save();
  EXPECT_EQ(engine::Preferences(dir / "preferences.json").GetInt(PreferenceKeys::kRateOurGameDone), 2);
}

TEST(Session, ReplacedWholeAndFoundAgain) {
  Session& first = Session::CreateSession(3, true, true);
  first.falseStartExplained = true;
  first.MultiplayerLoss();
  EXPECT_EQ(Session::GetInstance().multiplayerWinsInRow, 0);
  // The flag set on `first` must not show up here, and the returned reference is the very object
  // GetInstance hands out.
  Session& empty = Session::CreateEmpty();
  EXPECT_EQ(&empty, &Session::GetInstance());
  EXPECT_FALSE(empty.singleplayerWin);
  EXPECT_FALSE(empty.specialOfferGameTime);
  EXPECT_FALSE(empty.falseStartExplained);
  empty.MultiplayerWin();
  EXPECT_EQ(Session::GetInstance().multiplayerWinsInRow, 1);
}

TEST(StatisticRecord, KnowsWhichTimeEachStoredGhostShouldEndOn) {
  const Statistic s = SampleStatistic("track-harbour", 47.25f);
  EXPECT_EQ(s.GetRecordTime(ShadowType::WorldBest).seconds(), 40.125f);
  EXPECT_EQ(s.GetRecordTime(ShadowType::NationalBest).seconds(), 41.5f);
  EXPECT_EQ(s.GetRecordTime(ShadowType::PlayerBest).seconds(), 47.25f);
  for (ShadowType trophy : {ShadowType::Platinum, ShadowType::Gold, ShadowType::Silver, ShadowType::Bronze})
    EXPECT_TRUE(s.GetRecordTime(trophy).IsEmpty());
  // 254.5 mph is about 409.58 km/h. The product may differ in its last bits, so this comparison
  // allows a few units of rounding error.
  EXPECT_FLOAT_EQ(s.TopSpeedInKmh(Statistic::kMph), 254.5f * 1.609344f);
  EXPECT_EQ(s.TopSpeedInKmh(Statistic::kKmh), 254.5f);
  EXPECT_EQ(ShadowTypeTranslation::Translate(static_cast<ShadowType>(7)), "unknownShadow");
  // A copy's splits are its own.
  Statistic copy = s.Clone();
  copy.SetGapTime(2, 1.0f);
  EXPECT_EQ(s.GetGapTime(2), 12.345f);
}

}  // namespace
